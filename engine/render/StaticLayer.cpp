#include "engine/render/StaticLayer.h"

#include <algorithm>

#include "engine/render/DrawList.h"

namespace eng {

namespace {
// A run this short is cheaper drawn than copied (a clear and one more rectangle).
constexpr size_t ShortestRun = 3;
}  // namespace

void StaticLayer::Drop() {
    _length = 0;
    _runs.fill(0);
}

size_t StaticLayer::Prepare(const DrawList& now, const DrawList& before, SDL_Point screen) {
    const size_t run = now.SameOpening(before);
    if (_length > run) _length = 0;
    // Settled: alike over the last frames. Something that moves now and then (a slow drift that
    // steps a pixel every few frames) stays out of it, rather than dropping the layer each time
    // it steps. A layer grows with what settles on it (a board that appears after the
    // background), at the cost of composing it once more.
    _runs[_nextRun] = run;
    _nextRun = (_nextRun + 1) % _runs.size();
    const size_t settled = *std::min_element(_runs.begin(), _runs.end());
    if (settled > _length && settled >= ShortestRun && !Compose(now, settled, screen)) _length = 0;
    return _length;
}

bool StaticLayer::Compose(const DrawList& now, size_t length, SDL_Point screen) {
    if (now.Commands()[0].kind != DrawList::Command::Kind::Clear) return false;
    // Back to whatever the frame is drawn into after: the screen, or a texture that keeps it.
    SDL_Texture* const target = SDL_GetRenderTarget(_sdl);
    bool fresh = false;
    if (!_texture.Bind(screen, fresh)) {
        SDL_SetRenderTarget(_sdl, target);
        return false;
    }
    now.Execute(_sdl, nullptr, _stretch, 0, length);
    SDL_SetRenderTarget(_sdl, target);
    _length = length;
    return true;
}

void StaticLayer::Draw(const SDL_Rect* clip) const { _texture.CopyOver(clip); }

}  // namespace eng
