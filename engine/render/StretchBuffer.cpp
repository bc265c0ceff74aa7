#include "engine/render/StretchBuffer.h"

#include <algorithm>

namespace eng {

namespace {
// A buffer grows in steps, so a few sizes met early serve every later copy.
int Rounded(int n) { return (n + 63) / 64 * 64; }
}  // namespace

StretchBuffer::~StretchBuffer() {
    for (Slot& s : _slots)
        if (s.texture) SDL_DestroyTexture(s.texture);
}

StretchBuffer::Slot* StretchBuffer::Fit(uint32_t format, int kind, int w, int h) {
    Slot* slot = nullptr;
    for (Slot& s : _slots)
        if (s.texture && s.format == format && s.kind == kind) slot = &s;
    if (!slot) {
        for (Slot& s : _slots)
            if (!s.texture) {
                slot = &s;
                break;
            }
        if (!slot) return nullptr;
    }
    if (slot->texture && w <= slot->w && h <= slot->h) return slot;
    const int nw = Rounded(std::max(w, slot->w)), nh = Rounded(std::max(h, slot->h));
    SDL_Texture* texture = SDL_CreateTexture(_sdl, format, SDL_TEXTUREACCESS_TARGET, nw, nh);
    if (!texture) return nullptr;
    if (slot->texture) SDL_DestroyTexture(slot->texture);
    *slot = Slot{format, kind, texture, nw, nh};
    return slot;
}

bool StretchBuffer::Copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& dst, SDL_Color colour) {
    if (!Takes(dst.w, dst.h)) return false;
    uint32_t format = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0 ||
        SDL_GetTextureBlendMode(texture, &blend) != 0)
        return false;
    const bool tinted = (colour.r & colour.g & colour.b) != 0xFF;
    const int kind = (tinted ? 1 : 0) | (colour.a != 0xFF ? 2 : 0) | int(blend) << 2;
    Slot* slot = Fit(format, kind, dst.w, dst.h);
    // The copy lands on whatever is being drawn: the screen or a layer composed for it.
    SDL_Texture* const target = SDL_GetRenderTarget(_sdl);
    if (!slot || SDL_SetRenderTarget(_sdl, slot->texture) != 0) return false;
    const SDL_Rect part{0, 0, dst.w, dst.h};
    // The stretch replaces the buffer's pixels as they are: no tint, no blending yet.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(_sdl, texture, &source, &part);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetRenderTarget(_sdl, target);
    SDL_SetTextureColorMod(slot->texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(slot->texture, colour.a);
    SDL_SetTextureBlendMode(slot->texture, blend);
    SDL_RenderCopy(_sdl, slot->texture, &part, &dst);
    return true;
}

}  // namespace eng
