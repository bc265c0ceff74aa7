#pragma once
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/render/ScreenTexture.h"

namespace eng {

class DrawList;
class StretchBuffer;

// The opening run of a frame's drawing that has not changed for a while (the background and
// whatever stands still on it), composed once into a screen-sized texture. Later frames copy that
// texture 1:1 and draw only the rest of their list; any change inside the run drops the layer,
// and it is composed again once the drawing has settled. The run must begin with a clear, so the
// layer's pixels do not depend on what the target held: copied, they are the pixels the run would
// have drawn.
class StaticLayer {
public:
    // `format` is the screen's pixel format: the run drawn in it blends exactly as on the screen.
    StaticLayer(SDL_Renderer* sdl, StretchBuffer* stretch, uint32_t format)
        : _sdl(sdl), _stretch(stretch), _texture(sdl, format) {}
    StaticLayer(const StaticLayer&) = delete;
    StaticLayer& operator=(const StaticLayer&) = delete;

    // Called with each frame's list before it is drawn and the list the target shows. Keeps,
    // drops or composes the layer; returns how many opening commands of `now` it stands for
    // (0: none, draw the list whole).
    size_t Prepare(const DrawList& now, const DrawList& before, SDL_Point screen);
    // Copies the layer over the current target, within `clip` when there is one.
    void Draw(const SDL_Rect* clip) const;
    // Forgets the layer: the next frames draw their lists whole until the layer is composed again.
    void Drop();
    size_t Length() const { return _length; }

private:
    bool Compose(const DrawList& now, size_t length, SDL_Point screen);

    SDL_Renderer* _sdl;
    StretchBuffer* _stretch;
    ScreenTexture _texture;
    size_t _length = 0;    // commands the layer holds; 0 when there is none
    std::array<size_t, 16> _runs{};  // the unchanged opening runs of the last frames
    size_t _nextRun = 0;
};

}  // namespace eng
