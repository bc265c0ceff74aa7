#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

// Draws a frame's plain commands straight into the pixels of the surface SDL's software renderer
// draws into (the offscreen surface, or a software window's own surface): opaque and translucent
// fills and 1:1 copies of per-pixel-alpha textures (ARGB8888 or ABGR8888), tinted or not. SDL's blitters do the same
// one pixel at a time (or through a generic loop that tests its flags per pixel); these loops
// take four pixels a step with the very same arithmetic, so the pixels do not change; scaled
// copies the size a stretch buffer takes are stretched a row at a time, as SDL stretches them
// into one. Whatever is not one of those (turned or mirrored copies, larger scaled ones, other
// formats, textures whose pixels cannot be read) is left to SDL: each call says whether it drew.
class PixelCompositor {
public:
    // `surface`: the offscreen target; without one, the window's surface is drawn into.
    PixelCompositor(SDL_Renderer* sdl, SDL_Surface* surface, SDL_Window* window)
        : _sdl(sdl), _surface(surface), _window(window) {}

    // How to make a texture whose pixels a compositor can read: streaming on the software
    // renderer, where locking one gives its own surface's pixels without a copy; static elsewhere,
    // where a streaming texture keeps a second copy of its pixels.
    static SDL_TextureAccess ReadableAccess(SDL_Renderer* sdl);

    // Starts drawing the renderer's current target, within `clip` (relative to the viewport, as
    // SDL's clip is) when there is one. False when the target is not a surface this draws into:
    // a texture, or a pixel format other than ARGB8888 and RGB888.
    bool Begin(const SDL_Rect* clip);
    // A rectangle in one colour, blended when `blend` (SDL's BLEND mode), else replacing what is
    // there; the whole viewport when `dst` is null.
    void Fill(const SDL_FRect* dst, SDL_Color colour, bool blend);
    // A texture over dst with its per-pixel alpha, modulated by `colour`; scaled as the stretch
    // buffer scales (bilinear, whole pixels, the texture's own format) when dst has another size.
    // False (nothing drawn) when it is not a copy this can do.
    // `source`: the part of the texture that is copied; 0 x 0 for all of it.
    bool Copy(SDL_Texture* texture, const SDL_FRect& dst, SDL_Color colour, SDL_Rect source = {0, 0, 0, 0});

private:
    // Where a rectangle relative to the viewport lands on the surface, clipped: false when on none of it.
    bool Place(SDL_Rect& r) const;
    uint32_t* Row(int x, int y) const {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(_target->pixels) + ptrdiff_t(y) * _target->pitch) + x;
    }

    SDL_Renderer* _sdl;
    SDL_Surface* _surface;
    SDL_Window* _window;
    SDL_Surface* _target = nullptr;  // this Begin's
    bool _alpha = false;             // the target keeps alpha (ARGB8888, not RGB888)
    SDL_Point _origin{0, 0};         // the viewport's, on the surface
    SDL_Point _size{0, 0};           // the viewport's
    SDL_Rect _clip{0, 0, 0, 0};      // on the surface
    // A scaled copy's: where each drawn column takes its source from, and one stretched row.
    struct Column {
        int index, weight;
    };
    std::vector<Column> _columns;
    std::vector<uint32_t> _row;
};

}  // namespace eng
