#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>

namespace eng {

// Scaled copies on the software renderer without a temporary surface each. SDL's software
// blitter scales a tinted or blended texture through a surface of the drawn size that it makes
// and frees for every copy (and another one where the copy crosses the screen's edge); here the
// texture is stretched into a reused target texture instead, and that is copied 1:1 with the
// colour and blending. It is the same two steps SDL takes, in the texture's own pixel format, so
// the pixels are the same; and the copy is clipped after scaling, so a frame drawn in part
// matches the same frame drawn whole.
class StretchBuffer {
public:
    explicit StretchBuffer(SDL_Renderer* sdl) : _sdl(sdl) {}
    ~StretchBuffer();
    StretchBuffer(const StretchBuffer&) = delete;
    StretchBuffer& operator=(const StretchBuffer&) = delete;

    // Draws the `source` part of `texture` over the whole-pixel rectangle `dst` of the current
    // target, modulated by `colour` and blended as the texture is. False for a copy too large to
    // keep a buffer for, or when no buffer can be had: the caller copies as SDL would.
    bool Copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& dst, SDL_Color colour);
    // Whether a copy drawn over w x h pixels goes through a buffer. Larger copies are left to
    // SDL's own temporary surface: they are rare (a large drawing that stays gets a raster of its
    // exact size at its next frame), and a buffer kept for them would hold megabytes for good.
    // SDL clips those before it scales, so the pixels along a clip's edge differ from the same
    // copy drawn whole.
    static bool Takes(int w, int h) { return w > 0 && h > 0 && w <= MaxPixels / h; }

private:
    // SDL maps a surface to its target again (allocating) whenever its kind of blit changes:
    // tinted or not, translucent or not, another target. One buffer per pixel format and kind
    // keeps every mapping as it was on the frame before.
    struct Slot {
        uint32_t format = 0;
        int kind = -1;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    Slot* Fit(uint32_t format, int kind, int w, int h);

    // A merged ball grown to two and a half times its size on a 1080-pixel-wide screen fits.
    static constexpr int MaxPixels = 1 << 18;

    SDL_Renderer* _sdl;
    std::array<Slot, 16> _slots{};
};

}  // namespace eng
