/*
 * Keeps a frame in a render-target texture: Bind directs drawing into it, and Show turns back to
 * the window and copies it there. Show and CopyOver do not check for a texture, so a successful
 * Bind has to come first.
 */
#include "engine/render/ScreenTexture.h"

namespace eng {

// The renderer is only borrowed and must outlive this object, since destroying it frees its
// textures too.
ScreenTexture::~ScreenTexture() {
    if (_texture) SDL_DestroyTexture(_texture);
}

bool ScreenTexture::Bind(SDL_Point screen, bool& fresh) {
    fresh = false;
    if (_texture && (_size.x != screen.x || _size.y != screen.y)) {
        SDL_DestroyTexture(_texture);
        _texture = nullptr;
    }
    if (!_texture) {
        _texture = SDL_CreateTexture(_sdl, _format, SDL_TEXTUREACCESS_TARGET, screen.x, screen.y);
        // With `_texture` still null, the next Bind tries again.
        if (!_texture) return false;
        // Copied over the screen as it is: its pixels replace those under it.
        SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
        _size = screen;
        fresh = true;
    }
    return SDL_SetRenderTarget(_sdl, _texture) == 0;
}

void ScreenTexture::Show(const SDL_Color* bars) {
    SDL_SetRenderTarget(_sdl, nullptr);
    if (bars) {
        SDL_SetRenderDrawColor(_sdl, bars->r, bars->g, bars->b, 255);
        SDL_RenderClear(_sdl);
    }
    // A clear ignores the viewport; the copy fills it, pixel for pixel.
    CopyOver(nullptr);
}

void ScreenTexture::CopyOver(const SDL_Rect* clip) const {
    SDL_RenderSetClipRect(_sdl, clip);
    SDL_RenderCopy(_sdl, _texture, nullptr, nullptr);
    // This also removes a clip the caller had set before.
    SDL_RenderSetClipRect(_sdl, nullptr);
}

bool ScreenTexture::Read(void* pixels, int pitch) {
    if (!_texture || SDL_SetRenderTarget(_sdl, _texture) != 0) return false;
    const bool ok = SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels, pitch) == 0;
    SDL_SetRenderTarget(_sdl, nullptr);
    return ok;
}

}  // namespace eng
