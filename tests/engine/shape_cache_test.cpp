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

}  // namespace
