#pragma once
#include <SDL.h>

#include <cstdint>

namespace eng {

// A screen-sized texture to draw into, copied 1:1 over the screen. It holds the frame of a window
// whose renderer does not keep its pixels from one present to the next (an accelerated one: SDL
// leaves the back buffer undefined after a present), so that a frame can be drawn in part over the
// one before, each frame shown being the texture copied to the screen's place in the window; and
// the still layer's composed pixels.
class ScreenTexture {
public:
    ScreenTexture(SDL_Renderer* sdl, uint32_t format) : _sdl(sdl), _format(format) {}
    ~ScreenTexture();
    ScreenTexture(const ScreenTexture&) = delete;
    ScreenTexture& operator=(const ScreenTexture&) = delete;

    // Makes the texture the target of drawing, made anew when the screen has another size (its
    // pixels are then no frame yet: `fresh`). False when the renderer cannot draw into one.
    bool Bind(SDL_Point screen, bool& fresh);
    // Copies the texture over the current target's viewport, within `clip` when there is one.
    void CopyOver(const SDL_Rect* clip) const;
    // Back to the window: its bars in `bars` when the screen does not fill it, then the frame
    // over the screen's place (the window's viewport).
    void Show(const SDL_Color* bars);
    // Reads the frame into `pixels` (RGBA32, `pitch` bytes a row, the screen's size).
    bool Read(void* pixels, int pitch);

private:
    SDL_Renderer* _sdl;
    uint32_t _format;
    SDL_Texture* _texture = nullptr;
    SDL_Point _size{0, 0};
};

}  // namespace eng
