#pragma once
#include <SDL.h>

namespace eng {

// The frame of a window whose renderer does not keep its pixels from one present to the next (an
// accelerated one: SDL leaves the back buffer undefined after a present). Frames are drawn into a
// screen-sized texture, which does keep them, so that a frame can be drawn in part over the one
// before; each frame shown is that texture copied 1:1 to the screen's place in the window.
class ScreenTexture {
public:
    explicit ScreenTexture(SDL_Renderer* sdl) : _sdl(sdl) {}
    ~ScreenTexture();
    ScreenTexture(const ScreenTexture&) = delete;
    ScreenTexture& operator=(const ScreenTexture&) = delete;

    // Makes the texture the target of drawing, made anew when the screen has another size (its
    // pixels are then no frame yet: `fresh`). False when the renderer cannot draw into one.
    bool Bind(SDL_Point screen, bool& fresh);
    // Back to the window: its bars in `bars` when the screen does not fill it, then the frame
    // over the screen's place (the window's viewport).
    void Show(const SDL_Color* bars);
    // Reads the frame into `pixels` (RGBA32, `pitch` bytes a row, the screen's size).
    bool Read(void* pixels, int pitch);

private:
    SDL_Renderer* _sdl;
    SDL_Texture* _texture = nullptr;
    SDL_Point _size{0, 0};
};

}  // namespace eng
