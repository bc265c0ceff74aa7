#include "engine/render/ShapeCache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "HeapCount.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelCompositor.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeRaster.h"
#include "engine/render/StretchBuffer.h"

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

// A software renderer drawing into a surface of its own, for a cache to make rasters with.
struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 160, 160, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ~Target() {
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> out(size_t(surface->w) * surface->h);
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&out[size_t(y) * surface->w], static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                        size_t(surface->w) * 4);
        return out;
    }
};

// The main renderer, which caches tell of the textures they reuse, standing while a target of a
// test's own is drawn with; it goes after the target.
struct MainRenderer {
    bool ready = Renderer::Main().Init(64, 64, true);
    ~MainRenderer() { Renderer::Main().Shutdown(); }
};
struct OwnTarget : MainRenderer {
    Target target;
    bool Ready() const { return ready && target.sdl; }
};

// A punch or a merge's grow takes a shape through many sizes, in a cache with room for a few of
// them: once the cache filled up, the rasters of new sizes find textures of dropped ones, and
// making them allocates nothing (SDL allocates for every texture it makes).
TEST(ShapeCache, ADrawingWhoseSizeAnimatesReusesTexturesOnceWarm) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    OwnTarget own;
    ASSERT_TRUE(own.Ready());
    Target& target = own.target;
    {
        ShapeCache cache(target.sdl, 512 << 10);
        // A pulse between 60 and 100 pixels whose reach differs from one pulse to the next, so
        // that the sizes met are not those of the pulse before.
        uint64_t frame = 1;
        const auto pulses = [&](int count) {
            for (int p = 0; p < count; ++p, ++frame) {
                const float reach = 30.f + 10.f * std::sin(float(p) * 1.7f);
                for (int i = 0; i <= 24; ++i, ++frame) {
                    const float size = 60.f + reach * std::sin(float(i) * 3.14159f / 24.f);
                    const ShapeCache::Drawing d{Shape::Disc, std::round(size), std::round(size), 0, 0};
                    ASSERT_NE(cache.Get(d, {255, 128, 0, 255}, frame).texture, nullptr);
                    cache.Trim(frame);
                }
            }
        };
        pulses(6);
        const uint64_t made = cache.Rasterisations();
        EXPECT_EQ(HeapCount::Of([&] { pulses(6); }), 0u);
        EXPECT_GT(cache.Rasterisations() - made, 6u * 4u);  // sizes were made anew, not all kept
    }
}

// The drawings of a move, in a cache with room for a part of them: the wells drawn all along, the
// balls of a chain as they stand in their colours, one punched through sizes, a burst of sparks of
// many sizes at once; then the board left alone for longer than a raster stays unused. Moves
// differ in colours, places and reach, so each makes rasters anew; once the cache has seen them
// all, they take textures of rasters made before and allocate nothing (SDL allocates for every
// texture it makes).
TEST(ShapeCache, MovesLikeAMergesMakeNoTextureOnceWarm) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    OwnTarget own;
    ASSERT_TRUE(own.Ready());
    Target& target = own.target;
    {
        ShapeCache cache(target.sdl, 640 << 10);
        constexpr SDL_Color Palette[] = {{230, 60, 60, 255},  {60, 200, 90, 255},  {70, 110, 240, 255},
                                         {240, 200, 40, 255}, {180, 80, 220, 255}, {40, 210, 220, 255},
                                         {250, 140, 30, 255}};
        uint64_t frame = 1;
        const auto draw = [&](const ShapeCache::Drawing& d, SDL_Color colour) {
            if (cache.Tinted(d, colour, frame, frame).texture) return true;
            return cache.Get(d, {255, 255, 255, colour.a}, frame).texture != nullptr;
        };
        const auto wells = [&] {
            for (int i = 0; i < 25; ++i)
                if (!draw({Shape::Disc, 86, 86, 0, 0, 3, 5}, {40, 40, 60, 255})) return false;
            return true;
        };
        const auto moves = [&](int first, int count) {
            for (int m = first; m < first + count; ++m) {
                for (int f = 0; f < 48; ++f, ++frame) {
                    if (!wells()) return false;
                    for (int b = 0; b < 6; ++b) {
                        const ShapeCache::Drawing ball{Shape::Disc, 78, 78, 0, 0, (m + b) % 8, (m * 3 + b) % 8};
                        if (!draw(ball, Palette[(m + b) % 7])) return false;
                    }
                    const float reach = 20.f + float(m % 5) * 4.f;
                    const float punch = std::round(78.f + reach * std::sin(float(f) * 3.14159f / 48.f));
                    if (!cache.Get({Shape::Disc, punch, punch, 0, 0}, Palette[m % 7], frame).texture) return false;
                    for (int s = 0; f >= 20 && f < 32 && s < 16; ++s) {
                        const float size = float(6 + (s * 5 + f + m) % 14);
                        SDL_Color spark = Palette[(s + m) % 7];
                        spark.a = uint8_t(255 - (f - 20) * 16);
                        if (!cache.Get({Shape::Disc, size, size, 0, 0}, spark, frame).texture) return false;
                    }
                    cache.Trim(frame);
                }
                for (int f = 0; f < 150; ++f, ++frame) {
                    if (!wells()) return false;
                    cache.Trim(frame);
                }
            }
            return true;
        };
        // Warm once every burst of sparks the script has (they repeat every 14 moves) was drawn.
        ASSERT_TRUE(moves(0, 14));
        const uint64_t made = cache.Rasterisations();
        bool drawn = false;
        EXPECT_EQ(HeapCount::Of([&] { drawn = moves(14, 14); }), 0u);
        EXPECT_TRUE(drawn);
        EXPECT_GT(cache.Rasterisations() - made, 14u * 10u);  // rasters were made anew, not all kept
        EXPECT_LE(cache.Bytes(), size_t(640 << 10) * 5 / 4);
    }
}

// A board that stays (a disc of `still` pixels, drawn every frame) and a hint pulsing through the
// sizes 70 to 81, a size a frame, for `rounds` rounds from `frame` on; false where a raster could
// not be made.
bool Pulse(ShapeCache& cache, float still, int rounds, uint64_t& frame) {
    for (int r = 0; r < rounds; ++r)
        for (int size = 70; size < 82; ++size, ++frame) {
            if (!cache.Get({Shape::Disc, still, still, 0, 0}, {30, 30, 50, 255}, frame).texture) return false;
            if (!cache.Get({Shape::Disc, float(size), float(size), 0, 0}, {250, 220, 90, 200}, frame).texture)
                return false;
            cache.Trim(frame);
        }
    return true;
}

// An idle board: what stays drawn every frame, and a hint pulsing through its sizes over and over,
// together a little past the budget. Taking the texture of the size drawn longest ago would have
// each size made again just before it is drawn again; the pulse's sizes are kept instead.
TEST(ShapeCache, APulseThroughSizesSlightlyPastTheBudgetIsNotMadeAgainEveryRound) {
    OwnTarget own;
    ASSERT_TRUE(own.Ready());
    Target& target = own.target;
    {
        ShapeCache cache(target.sdl, 1 << 20);
        uint64_t frame = 1;
        ASSERT_TRUE(Pulse(cache, 440, 4, frame));
        const uint64_t made = cache.Rasterisations();
        ASSERT_TRUE(Pulse(cache, 440, 4, frame));
        EXPECT_EQ(cache.Rasterisations(), made);
        EXPECT_GT(cache.Bytes(), size_t(1) << 20);  // all of it does not fit in the budget
        EXPECT_LE(cache.Bytes(), (size_t(1) << 20) * 5 / 4);
    }
}

// The same pulse beside a large raster drawn once at the start (the board's outline as first made)
// and never again: no raster of a pulse's size can take its texture, and kept, it would hold the
// room the pulse needs, so that each round some sizes would be made again in others' textures.
TEST(ShapeCache, ALargeRasterNoLongerDrawnMakesWayForAPulse) {
    OwnTarget own;
    ASSERT_TRUE(own.Ready());
    Target& target = own.target;
    {
        const size_t budget = 1 << 20;
        ShapeCache cache(target.sdl, budget);
        ASSERT_NE(cache.Get({Shape::Disc, 440, 440, 0, 0}, {30, 30, 50, 255}, 1).texture, nullptr);
        uint64_t frame = 2;
        // Past the frames a raster is kept for without being drawn.
        ASSERT_TRUE(Pulse(cache, 200, 12, frame));
        const uint64_t made = cache.Rasterisations();
        ASSERT_TRUE(Pulse(cache, 200, 4, frame));
        EXPECT_EQ(cache.Rasterisations(), made);
        EXPECT_LE(cache.Bytes(), budget + budget / 8);
    }
}

// A long bar that stays is drawn from a short one placed alike: shorter by whole pixels, with the
// same height, radius and place within a pixel. Its raster must hold the long bar's very columns:
// its left end as the long bar's, its right end as the long bar's shifted by the pixels between
// them, and a column of its straight part as every column of the long bar's middle.
TEST(ShapeRaster, AShortBarPlacedAlikeHoldsALongBarsEndsAndMiddle) {
    struct Case {
        Shape shape;
        float width, height;
        int radius;
        int shiftX8, shiftY8;
    } cases[] = {
        {Shape::Capsule, 288, 24, 0, 0, 0},     {Shape::Capsule, 341.625f, 17, 0, 3, 5},
        {Shape::Capsule, 96.5f, 21.375f, 0, 7, 1}, {Shape::RoundedRect, 400.25f, 39, 8, 2, 0},
        {Shape::RoundedRect, 150.875f, 22, 11, 6, 7}, {Shape::RoundedRect, 210, 30, 1, 4, 4},
    };
    constexpr int Straight = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const float radius = c.shape == Shape::Capsule ? c.height * 0.5f : std::fmin(float(c.radius), c.height * 0.5f);
        const float shortWidth = c.width - std::floor(c.width - 2 * radius - Straight);
        const Vec2 shift{c.shiftX8 / 8.f, c.shiftY8 / 8.f};
        const auto raster = [&](float width, Int2& size) {
            size = ShapeRaster::RasterSize(width, c.height, 0);
            size = {size.x + 1, size.y + 1};  // placed within a pixel: a column and a row more
            std::vector<uint8_t> alpha(size_t(size.x) * size.y);
            ShapeRaster::Rasterize(c.shape, width, c.height, float(c.radius), 0, alpha.data(), &shift);
            return alpha;
        };
        Int2 ls{}, ss{};
        const std::vector<uint8_t> long_ = raster(c.width, ls), short_ = raster(shortWidth, ss);
        ASSERT_EQ(ls.y, ss.y);
        const int end = ShapeRaster::Padding + int(std::ceil(radius)) + 2, k = ls.x - ss.x;
        ASSERT_GT(k, 0);
        for (int y = 0; y < ls.y; ++y) {
            const uint8_t* l = &long_[size_t(y) * ls.x];
            const uint8_t* s = &short_[size_t(y) * ss.x];
            for (int x = 0; x < end + 2; ++x) ASSERT_EQ(l[x], s[x]) << "left end, " << x << "," << y;
            for (int x = end + 2; x < ss.x; ++x) ASSERT_EQ(l[x + k], s[x]) << "right end, " << x << "," << y;
            for (int x = end; x < end + 2 + k; ++x) ASSERT_EQ(l[x], s[end]) << "middle, " << x << "," << y;
        }
    }
}

// A raster in a texture larger than itself, one that held a larger raster before, is drawn as the
// same raster in a texture of its own: copied as it is (by SDL, or straight into the target's
// pixels), scaled through a stretch buffer and scaled by SDL, tinted or not.
TEST(ShapeCache, ARasterInAReusedLargerTextureDrawsTheSamePixels) {
    ASSERT_TRUE(Renderer::Main().Init(64, 64, true));
    struct Case {
        const char* name;
        SDL_FRect dst;
        SDL_Color colour;
        bool stretch, composited;
    } cases[] = {
        {"copied 1:1", {10, 10, 0, 0}, {255, 255, 255, 255}, false, false},
        {"tinted 1:1", {10, 10, 0, 0}, {40, 200, 90, 160}, false, false},
        {"composited 1:1", {10, 10, 0, 0}, {255, 255, 255, 255}, false, true},
        {"composited and tinted", {10, 10, 0, 0}, {40, 200, 90, 160}, false, true},
        {"stretched", {7.5f, 12, 95.25f, 90}, {255, 255, 255, 255}, true, false},
        {"stretched and tinted", {7.5f, 12, 71, 103}, {200, 60, 20, 200}, true, false},
        {"scaled by SDL", {3, 4, 101, 97}, {255, 255, 255, 255}, false, false},
    };
    const ShapeCache::Drawing large{Shape::Disc, 96, 96, 0, 0};
    const ShapeCache::Drawing small{Shape::Ring, 85, 81, 9, 0};
    const auto draw = [](Target& t, ShapeCache::Raster r, const Case& c) {
        DrawList list;
        list.Clear({0, 0, 0, 255});
        const SDL_FRect dst{c.dst.x, c.dst.y, c.dst.w > 0 ? c.dst.w : float(r.width),
                            c.dst.h > 0 ? c.dst.h : float(r.height)};
        list.Copy(r.texture, dst, 0, false, c.colour, r.Source());
        StretchBuffer stretch(t.sdl);
        PixelCompositor pixels(t.sdl, t.surface, nullptr);
        list.Execute(t.sdl, nullptr, c.stretch ? &stretch : nullptr, 0, SIZE_MAX, c.composited ? &pixels : nullptr);
        SDL_RenderFlush(t.sdl);
        return t.Pixels();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target fresh, reused;
        ASSERT_NE(fresh.sdl, nullptr);
        ASSERT_NE(reused.sdl, nullptr);
        ShapeCache own(fresh.sdl, 1 << 20), shared(reused.sdl, 9 * 104 * 104 * 4);
        // Drawn long ago in a cache past its budget, the large raster is dropped; its texture is
        // kept and takes the small one.
        ASSERT_NE(shared.Get(large, {255, 255, 255, 255}, 1).texture, nullptr);
        for (int size = 97; size < 105; ++size) {
            const ShapeCache::Drawing other{Shape::Disc, float(size), float(size), 0, 0};
            ASSERT_NE(shared.Get(other, {255, 255, 255, 255}, 150).texture, nullptr);
        }
        shared.Trim(200);
        const ShapeCache::Raster inReused = shared.Get(small, {255, 255, 255, 255}, 201);
        const ShapeCache::Raster inOwn = own.Get(small, {255, 255, 255, 255}, 201);
        ASSERT_NE(inReused.texture, nullptr);
        int tw = 0, th = 0;
        SDL_QueryTexture(inReused.texture, nullptr, nullptr, &tw, &th);
        EXPECT_GE(tw, 100);  // it is the large raster's texture
        EXPECT_EQ(draw(reused, inReused, c), draw(fresh, inOwn, c));
    }
    Renderer::Main().Shutdown();
}

}  // namespace
