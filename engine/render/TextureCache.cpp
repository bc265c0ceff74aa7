#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <exception>

#include "engine/render/TextureAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace eng {

namespace {
SDL_Texture* Upload(SDL_Renderer* sdl, SDL_Surface* surface) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, surface);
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

const TextureCache::Entry& TextureCache::Get(std::string_view key, bool greyscale) {
    auto it = _entries.find(key);
    if (it == _entries.end()) {
        Entry e;
        try {
            auto asset = TextureAsset::Load(Platform::AssetsDir() / std::string(key));
            e.texture = Upload(_sdl, asset->Surface());
            e.width = asset->Width();
            e.height = asset->Height();
            if (greyscale) {
                // Luminance-weighted grey, alpha kept; the asset's surface is RGBA32.
                SDL_Surface* s = asset->Surface();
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
                e.grey = Upload(_sdl, s);
            }
        } catch (const std::exception& error) {
            log::Error("texture \"" + std::string(key) + "\": " + error.what());
        }
        it = _entries.emplace(std::string(key), e).first;
    } else if (greyscale && !it->second.grey && it->second.texture) {
        // Rare: the colour copy came first. Reload once for the grey one.
        Entry colour = it->second;
        _entries.erase(it);
        const Entry& fresh = Get(key, true);
        SDL_DestroyTexture(colour.texture);
        return fresh;
    }
    return it->second;
}

}  // namespace eng
