// Commands drawn into a surface's own pixels against the same commands drawn by SDL's software
// renderer onto an equal surface: every byte must come out the same, or the frames the game
// shows would drift from the pictures it was drawn to.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/PixelCompositor.h"
#include "engine/render/StretchBuffer.h"

using namespace eng;

namespace {

// The target is kept small so that a full comparison per case is cheap, yet larger than the
// texture, so that a whole copy fits inside with room around it.
constexpr int Width = 64, Height = 48;
constexpr int TextureW = 20, TextureH = 12;

// Noise with every alpha a texture meets: clear, opaque and everything between.
uint32_t Noise(uint32_t& state) {
    // A linear congruential generator that relies on unsigned wrap-around. The same start gives
    // the same sequence, which is what lets two targets begin with equal pixels.
    state = state * 1664525u + 1013904223u;
    return state;
}

// Every third texel takes its alpha from the table, the others take noise. For i = 9 the index is
// 9 / 3 = 3, so alpha is 128. The shift by 8 drops the low bits, which are the least random in
// such a generator.
uint32_t Texel(uint32_t& state, int i) {
    const uint32_t rgb = Noise(state) >> 8;
    static constexpr uint32_t Alphas[] = {0, 255, 1, 128, 254, 37, 200, 255, 0, 90};
    const uint32_t a = i % 3 == 0 ? Alphas[(i / 3) % 10] : Noise(state) >> 24;
    return a << 24 | rgb;
}

// A software renderer over its own surface, with one texture of noise.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Texture* texture = nullptr;

    // Fills surface and texture from fixed seeds, so two targets made with the same formats are
    // equal byte for byte before anything is drawn. Creation is not checked here: a test has to
    // look at the three pointers first.
    explicit Target(uint32_t format, uint32_t textureFormat = SDL_PIXELFORMAT_ARGB8888) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, format);
        uint32_t state = 7;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) Row(y)[x] = Noise(state);
        sdl = SDL_CreateSoftwareRenderer(surface);
        // The access mode comes from the compositor, which has to read the texels back later.
        // Other textures may be refused by its Copy.
        texture = SDL_CreateTexture(sdl, textureFormat, PixelCompositor::ReadableAccess(sdl), TextureW, TextureH);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        std::vector<uint32_t> texels(TextureW * TextureH);
        uint32_t seed = 11;
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = Texel(seed, int(i));
        // A raster's clear surround and opaque inside: whole runs of either.
        for (int x = 0; x < TextureW; ++x) {
            // Only the alpha byte changes: row 0 becomes fully clear and row 1 fully opaque, while
            // the colours stay noise. Colour leaking out of clear texels would therefore show up.
            texels[size_t(x)] &= 0x00FFFFFF;
            texels[size_t(TextureW + x)] |= 0xFF000000;
        }
        SDL_UpdateTexture(texture, nullptr, texels.data(), TextureW * 4);
    }
    // The order matters: destroying a renderer also frees its textures, so the texture goes first,
    // and the surface goes last because the renderer draws into it.
    ~Target() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    // A copy would free the same SDL objects a second time.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // The pitch is in bytes and may be larger than the width times 4, so the row is found on a
    // byte pointer before the cast to pixels.
    uint32_t* Row(int y) const {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    }
};

enum class Kind { Clear, Fill, Copy };

// One drawing command and the area it is limited to. A clear ignores dst, and for a copy the
// colour is the tint, with its alpha as the fade. White leaves the texture as it is.
struct Case {
    std::string name;
    Kind kind;
    SDL_FRect dst;
    SDL_Color colour;
    std::optional<SDL_Rect> clip;
    std::optional<SDL_Rect> viewport;
    std::optional<SDL_Rect> part = {};  // of the texture, for a copy of part of it
};

const SDL_Color White{255, 255, 255, 255};

// The list is built once, on the first call, and shared by all format pairs. The names appear in
// failure messages through SCOPED_TRACE, so each should say what is special about its case.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases{
        {"clear", Kind::Clear, {}, {10, 20, 30, 255}, {}, {}},
        {"clear within a clip", Kind::Clear, {}, {10, 20, 30, 255}, SDL_Rect{9, 7, 13, 21}, {}},
        {"opaque fill at fractions", Kind::Fill, {5.5f, 3.2f, 20.7f, 10.9f}, {200, 100, 50, 255}, {}, {}},
        {"translucent fill", Kind::Fill, {4, 6, 33, 17}, {30, 200, 90, 128}, {}, {}},
        {"faint fill", Kind::Fill, {0, 0, 64, 48}, {255, 255, 255, 3}, {}, {}},
        {"thin fill", Kind::Fill, {10.2f, 10.5f, 0.4f, 0.7f}, {90, 90, 250, 160}, {}, {}},
        {"fill over the edges", Kind::Fill, {-7.5f, 40, 90, 30}, {1, 250, 120, 201}, {}, {}},
        {"copy", Kind::Copy, {7.6f, 5.2f, 20, 12}, White, {}, {}},
        {"copy tinted", Kind::Copy, {9, 20, 20, 12}, {200, 128, 64, 255}, {}, {}},
        {"copy faded", Kind::Copy, {30, 3, 20, 12}, {255, 255, 255, 100}, {}, {}},
        {"copy tinted and faded", Kind::Copy, {33, 30, 20.9f, 12.5f}, {90, 180, 250, 77}, {}, {}},
        {"copy one channel off white", Kind::Copy, {2, 2, 20, 12}, {255, 254, 255, 255}, {}, {}},
        {"copy over the top left", Kind::Copy, {-8.5f, -5, 20, 12}, White, {}, {}},
        {"copy tinted over the bottom right", Kind::Copy, {55, 40, 20, 12}, {10, 220, 130, 250}, {}, {}},
        {"copy outside", Kind::Copy, {70, 50, 20, 12}, White, {}, {}},
        {"copy clipped", Kind::Copy, {8, 6, 20, 12}, White, SDL_Rect{10, 8, 15, 9}, {}},
        {"copy faded clipped", Kind::Copy, {8, 6, 20, 12}, {255, 255, 255, 140}, SDL_Rect{3, 9, 11, 2}, {}},
        {"fill clipped", Kind::Fill, {0, 0, 40, 40}, {250, 10, 10, 99}, SDL_Rect{12, 30, 30, 30}, {}},
        {"clear in a viewport", Kind::Clear, {}, {250, 240, 230, 255}, {}, SDL_Rect{6, 4, 40, 30}},
        {"copy across a viewport's edge", Kind::Copy, {-4, 22, 20, 12}, White, {}, SDL_Rect{6, 4, 40, 30}},
        {"copy tinted in a viewport, clipped", Kind::Copy, {30, 1, 20, 12}, {128, 128, 255, 200},
         SDL_Rect{25, 0, 9, 30}, SDL_Rect{6, 4, 40, 30}},
        {"translucent fill in a viewport", Kind::Fill, {-3, -3, 20, 50}, {40, 40, 40, 180}, {},
         SDL_Rect{6, 4, 40, 30}},
        {"copy scaled up", Kind::Copy, {3.5f, 2, 37.9f, 29}, White, {}, {}},
        {"copy scaled down", Kind::Copy, {10, 12, 13, 7.5f}, White, {}, {}},
        {"copy scaled one pixel wider", Kind::Copy, {20, 20, 21, 12}, {255, 255, 255, 120}, {}, {}},
        {"copy scaled and tinted", Kind::Copy, {1, 5, 50, 40}, {250, 100, 20, 230}, {}, {}},
        {"copy scaled over the edges", Kind::Copy, {-11, 30, 80, 31}, White, {}, {}},
        // A merged ball grown large on a big screen: far over every edge.
        {"copy scaled large, over every edge", Kind::Copy, {-150.5f, -160, 420, 400}, {255, 240, 200, 210}, {}, {}},
        {"copy scaled, clipped", Kind::Copy, {4, 4, 44, 33}, {90, 255, 255, 255}, SDL_Rect{13, 9, 17, 14}, {}},
        {"copy scaled in a viewport", Kind::Copy, {-5, 18, 30, 20}, White, SDL_Rect{9, 3, 11, 40},
         SDL_Rect{6, 4, 40, 30}},
        // The parts of a bar drawn from a short one: its ends as they are, its middle stretched.
        {"part copied", Kind::Copy, {7.6f, 5.2f, 9, 7}, White, {}, {}, SDL_Rect{5, 3, 9, 7}},
        {"part tinted and faded over the edge", Kind::Copy, {58, 20, 9, 7}, {90, 180, 250, 77}, {}, {},
         SDL_Rect{11, 5, 9, 7}},
        {"part scaled up", Kind::Copy, {3, 4, 30, 20}, {255, 255, 255, 200}, {}, {}, SDL_Rect{6, 2, 9, 7}},
        {"two columns stretched across", Kind::Copy, {4, 30, 50, 12}, White, {}, {}, SDL_Rect{8, 0, 2, 12}},
        {"two columns stretched, tinted and clipped", Kind::Copy, {4, 30, 50, 12}, {250, 100, 20, 230},
         SDL_Rect{20, 0, 9, 48}, {}, SDL_Rect{12, 0, 2, 12}},
    };
    return cases;
}

// The target's pixel format, the texture's.
using Formats = std::tuple<uint32_t, uint32_t>;

// Each instance runs the whole case list for one pair of target and texture formats.
class PixelCompositorTest : public ::testing::TestWithParam<Formats> {};

// Draws each case twice, once through a DrawList on SDL's renderer and once through the compositor
// straight into the surface, then compares all 64 by 48 pixels.
TEST_P(PixelCompositorTest, DrawsTheBytesSdlDraws) {
    const auto [format, textureFormat] = GetParam();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // New targets for each case keep a difference in one from carrying over into the next.
        Target sdl(format, textureFormat), own(format, textureFormat);
        ASSERT_TRUE(sdl.surface && sdl.sdl && sdl.texture && own.surface && own.sdl && own.texture);
        // The viewport is set on both renderers before drawing. The compositor is handed only the
        // clip, so it has to learn the viewport from its renderer.
        if (c.viewport) {
            SDL_RenderSetViewport(sdl.sdl, &*c.viewport);
            SDL_RenderSetViewport(own.sdl, &*c.viewport);
        }
        const SDL_Rect* clip = c.clip ? &*c.clip : nullptr;

        DrawList list;
        if (c.kind == Kind::Clear) list.Clear(c.colour);
        if (c.kind == Kind::Fill) list.Fill(c.dst, c.colour);
        if (c.kind == Kind::Copy && c.part) list.CopyPart(sdl.texture, c.dst, c.colour, *c.part);
        if (c.kind == Kind::Copy && !c.part) list.Copy(sdl.texture, c.dst, 0, false, c.colour);
        // As the game draws on the software renderer: scaled copies through a stretch buffer.
        StretchBuffer stretch(sdl.sdl);
        list.Execute(sdl.sdl, clip, &stretch);
        // SDL queues draw commands. Without the flush, the pixels read below could still be the
        // old noise.
        SDL_RenderFlush(sdl.sdl);

        PixelCompositor compositor(own.sdl, own.surface, nullptr);
        ASSERT_TRUE(compositor.Begin(clip));
        // No rectangle means the whole area, and a clear replaces pixels, alpha included, instead
        // of blending.
        if (c.kind == Kind::Clear) compositor.Fill(nullptr, c.colour, false);
        // The last argument is true only for a translucent colour: alpha 128 blends, alpha 255
        // overwrites.
        if (c.kind == Kind::Fill) compositor.Fill(&c.dst, c.colour, c.colour.a != 255);
        if (c.kind == Kind::Copy)
            ASSERT_TRUE(compositor.Copy(own.texture, c.dst, c.colour, c.part.value_or(SDL_Rect{0, 0, 0, 0})));

        // The counter goes up only for pixels that differ, because && stops before it for equal
        // ones. Its old value is 0 just once, so the first mismatch is the one stored. All 32 bits
        // are compared, including the unused byte of RGB888.
        int differ = 0;
        SDL_Point first{-1, -1};
        uint32_t want = 0, got = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (sdl.Row(y)[x] != own.Row(y)[x] && differ++ == 0) {
                    first = {x, y};
                    want = sdl.Row(y)[x];
                    got = own.Row(y)[x];
                }
        // The position is printed before std::hex switches the stream, so coordinates are decimal
        // and pixels hexadecimal.
        EXPECT_EQ(differ, 0) << "first at " << first.x << "," << first.y << ": SDL " << std::hex << want
                             << ", compositor " << got;
    }
}

// Test names may hold only letters and digits, so the formats get plain ones. Any format not
// listed is called Rgb888: a new one needs its own branch, or two instances would share a name.
std::string Name(uint32_t format) {
    return format == SDL_PIXELFORMAT_ARGB8888 ? "Argb8888" : format == SDL_PIXELFORMAT_ABGR8888 ? "Abgr8888" : "Rgb888";
}

// Two target formats with two texture formats make four instances, with names such as
// Rgb888FromAbgr8888.
INSTANTIATE_TEST_SUITE_P(Formats, PixelCompositorTest,
                         ::testing::Combine(::testing::Values(uint32_t(SDL_PIXELFORMAT_ARGB8888),
                                                              uint32_t(SDL_PIXELFORMAT_RGB888)),
                                            ::testing::Values(uint32_t(SDL_PIXELFORMAT_ARGB8888),
                                                              uint32_t(SDL_PIXELFORMAT_ABGR8888))),
                         [](const auto& info) {
                             return Name(std::get<0>(info.param)) + "From" + Name(std::get<1>(info.param));
                         });

// What it cannot do the same way it leaves to SDL, and says so.
TEST(PixelCompositor, LeavesLargeScaledCopiesAndUnreadableTargetsToSdl) {
    // One target is enough here: only the returned yes or no is checked, not the pixels.
    Target own(SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(own.sdl && own.texture);
    PixelCompositor compositor(own.sdl, own.surface, nullptr);
    ASSERT_TRUE(compositor.Begin(nullptr));
    EXPECT_FALSE(compositor.Copy(own.texture, {0, 0, 1000, 1000}, White)) << "larger than a stretch buffer takes";
    SDL_SetTextureScaleMode(own.texture, SDL_ScaleModeNearest);
    EXPECT_FALSE(compositor.Copy(own.texture, {0, 0, 30, 30}, White)) << "scaled to the nearest pixel";
    // The scale mode is still nearest, but at the texture's own size nothing is scaled, so the
    // copy is accepted.
    EXPECT_TRUE(compositor.Copy(own.texture, {0, 0, TextureW, TextureH}, White));

    SDL_Texture* target =
        SDL_CreateTexture(own.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, TextureW, TextureH);
    ASSERT_TRUE(target);
    // The blend mode matches that of the accepted texture, which leaves the access mode as the
    // reason for the refusal.
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    EXPECT_FALSE(compositor.Copy(target, {0, 0, TextureW, TextureH}, White)) << "a texture it cannot read";
    // While a texture is the render target, drawing would have to land there and not in the
    // surface, so Begin must refuse. The target is set back before the texture is destroyed.
    SDL_SetRenderTarget(own.sdl, target);
    EXPECT_FALSE(compositor.Begin(nullptr)) << "drawing into a texture";
    SDL_SetRenderTarget(own.sdl, nullptr);
    SDL_DestroyTexture(target);

    // ABGR8888 is accepted as a texture's format in the tests above, but not as the format of the
    // surface drawn into.
    SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* otherSdl = SDL_CreateSoftwareRenderer(other);
    PixelCompositor elsewhere(otherSdl, other, nullptr);
    EXPECT_FALSE(elsewhere.Begin(nullptr)) << "a pixel format it does not draw";
    SDL_DestroyRenderer(otherSdl);
    SDL_FreeSurface(other);
}

}  // namespace
