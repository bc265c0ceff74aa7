#include "engine/render/StaticLayer.h"

#include <algorithm>

#include "engine/render/DrawList.h"

namespace eng {

namespace {
// A run this short is cheaper drawn than copied (a clear and one more rectangle).
constexpr size_t ShortestRun = 3;
}  // namespace

StaticLayer::~StaticLayer() {
    if (_texture) SDL_DestroyTexture(_texture);
}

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
    if (_texture && (_textureSize.x != screen.x || _textureSize.y != screen.y)) {
        SDL_DestroyTexture(_texture);
        _texture = nullptr;
    }
    if (!_texture) {
        _texture = SDL_CreateTexture(_sdl, _format, SDL_TEXTUREACCESS_TARGET, screen.x, screen.y);
        if (!_texture) return false;
        SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
        _textureSize = screen;
    }
    // Back to whatever the frame is drawn into after: the screen, or a texture that keeps it.
    SDL_Texture* const target = SDL_GetRenderTarget(_sdl);
    if (SDL_SetRenderTarget(_sdl, _texture) != 0) return false;
    now.Execute(_sdl, nullptr, _stretch, 0, length);
    SDL_SetRenderTarget(_sdl, target);
    _length = length;
    return true;
}

void StaticLayer::Draw(const SDL_Rect* clip) const {
    SDL_RenderSetClipRect(_sdl, clip);
    SDL_RenderCopy(_sdl, _texture, nullptr, nullptr);
    SDL_RenderSetClipRect(_sdl, nullptr);
}

}  // namespace eng
