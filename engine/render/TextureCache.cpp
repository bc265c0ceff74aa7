#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <exception>

#include "engine/render/PixelCompositor.h"
#include "engine/render/TextureAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace eng {

namespace {
SDL_Texture* Upload(SDL_Renderer* sdl, SDL_Surface* surface) {
    // On the software renderer, in the surface's own format (the one SDL would pick) and
    // readable, so that its copies can skip SDL's blitter.
    const uint32_t format = surface->format->format;
    const SDL_TextureAccess access = PixelCompositor::ReadableAccess(sdl);
    SDL_Texture* t = nullptr;
    if (access == SDL_TEXTUREACCESS_STREAMING && !SDL_MUSTLOCK(surface) &&
        (format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_ARGB8888)) {
        t = SDL_CreateTexture(sdl, format, access, surface->w, surface->h);
        if (t && SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) != 0) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    if (!t) t = SDL_CreateTextureFromSurface(sdl, surface);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}
}  // namespace

TextureCache::~TextureCache() {
    for (auto& [key, e] : _entries) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        if (e.grey) SDL_DestroyTexture(e.grey);
    }
}

SDL_Texture* TextureCache::Greyscale(SDL_Surface* s) {
    // Luminance-weighted grey, alpha kept; the asset's surface is RGBA32.
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            uint8_t* p = row + x * 4;
            const auto g = uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
            p[0] = p[1] = p[2] = g;
        }
    }
    SDL_UnlockSurface(s);
    return Upload(_sdl, s);
}

const TextureCache::Entry& TextureCache::Get(std::string_view key, bool greyscale) {
    auto it = _entries.find(key);
    if (it != _entries.end() && (!greyscale || it->second.grey || !it->second.texture)) return it->second;
    if (it == _entries.end()) it = _entries.emplace(std::string(key), Entry{}).first;
    Entry& e = it->second;
    try {
        auto asset = TextureAsset::Load(Platform::AssetsDir() / std::string(key));
        // Rare: the colour copy came first, and the grey one is made from a second load. The
        // colour texture stays: this frame's drawing may already refer to it.
        if (!e.texture) {
            e.texture = Upload(_sdl, asset->Surface());
            e.width = asset->Width();
            e.height = asset->Height();
        }
        if (greyscale) e.grey = Greyscale(asset->Surface());
    } catch (const std::exception& error) {
        log::Error("texture \"" + std::string(key) + "\": " + error.what());
    }
    return e;
}

}  // namespace eng
