#include "engine/render/ShapeCache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"

using namespace eng;

namespace {

// Discs of growing size, all drawn in frame 1, until the cache holds `fill` times its budget;
// then frame 2 draws none of them. Rasters are dropped only past the budget: those not drawn for
// a while, or, once the cache is well past it, ones not drawn this frame until it is back within a
// quarter above it, so that a burst of seldom-drawn rasters does not keep megabytes alive.
TEST(ShapeCache, DropsRastersNotDrawnThisFrameOnlyWellPastItsBudget) {
    ASSERT_TRUE(Renderer::Main().Init(64, 64, true));
    struct Case {
        double fill;
        bool kept;
    } cases[] = {{0.9, true}, {1.1, true}, {1.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(sdl, nullptr);
        {
            const size_t budget = 256 << 10;
            ShapeCache cache(sdl, budget);
            for (int size = 8; double(cache.Bytes()) < c.fill * double(budget); ++size) {
                const ShapeCache::Drawing d{Shape::Disc, float(size), float(size), 0, 0};
                ASSERT_NE(cache.Get(d, {255, 255, 255, 255}, 1).texture, nullptr);
            }
            const size_t count = cache.Count();
            cache.Trim(2);
            if (c.kept)
                EXPECT_EQ(cache.Count(), count);
            else
                EXPECT_LE(cache.Bytes(), budget + budget / 4);
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(target);
    }
    Renderer::Main().Shutdown();
}

// A raster as large as the board's outline at 1080 x 2340 is made once per layout; the scratch it
// was drawn through must not stay behind for the rest of the run, while the scratch of ball-sized
// rasters is kept so that steady play does not allocate for it.
TEST(ShapeCache, KeepsScratchOnlyForBallSizedRasters) {
    ASSERT_TRUE(Renderer::Main().Init(64, 64, true));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(sdl, nullptr);
    {
        ShapeCache cache(sdl, 64 << 20);
        const auto make = [&](float size) {
            const ShapeCache::Drawing d{Shape::RoundedRect, size, size, 24, 0};
            return cache.Get(d, {255, 255, 255, 255}, 1);
        };
        const ShapeCache::Raster ball = make(180);
        ASSERT_NE(ball.texture, nullptr);
        const size_t ballScratch = cache.ScratchBytes();
        EXPECT_GE(ballScratch, size_t(ball.width) * ball.height * 5);

        const ShapeCache::Raster board = make(1040);
        ASSERT_NE(board.texture, nullptr);
        EXPECT_EQ(cache.ScratchBytes(), ballScratch);
        EXPECT_LT(cache.ScratchBytes(), size_t(board.width) * board.height);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    Renderer::Main().Shutdown();
}

}  // namespace
