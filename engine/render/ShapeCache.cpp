#include "engine/render/ShapeCache.h"

#include <SDL.h>

#include <vector>

#include "engine/render/ShapeRaster.h"

namespace eng {

namespace {
constexpr size_t Budget = 6u << 20;
constexpr uint64_t KeepFrames = 120;
}  // namespace

ShapeCache::~ShapeCache() {
    for (auto& [key, e] : _entries) SDL_DestroyTexture(e.raster.texture);
}

ShapeCache::Raster ShapeCache::Get(Shape shape, int width, int height, int paramPixels, int degrees, uint64_t frame) {
    const uint64_t key = uint64_t(shape) | uint64_t(width & 0x1FFF) << 4 | uint64_t(height & 0x1FFF) << 17 |
                         uint64_t(paramPixels & 0xFFF) << 30 | uint64_t(degrees & 0x1FF) << 42;
    if (auto it = _entries.find(key); it != _entries.end()) {
        it->second.lastUsed = frame;
        return it->second.raster;
    }
    const Int2 size = ShapeRaster::RasterSize(width, height, degrees);
    const int w = size.x, h = size.y;
    std::vector<uint8_t> alpha(size_t(w) * h);
    ShapeRaster::Rasterize(shape, width, height, float(paramPixels), degrees, alpha.data());
    std::vector<uint32_t> pixels(alpha.size());
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    for (size_t i = 0; i < alpha.size(); ++i) pixels[i] = SDL_MapRGBA(format, 255, 255, 255, alpha[i]);
    SDL_FreeFormat(format);
    SDL_Texture* texture = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) return {};
    SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    ++_rasterisations;
    const size_t bytes = size_t(w) * h * 4;
    const Raster raster{texture, w, h};
    _entries.emplace(key, Entry{raster, bytes, frame});
    _bytes += bytes;
    return raster;
}

void ShapeCache::Trim(uint64_t frame) {
    if (_bytes <= Budget) return;
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.lastUsed + KeepFrames < frame || (_bytes > 2 * Budget && it->second.lastUsed < frame)) {
            SDL_DestroyTexture(it->second.raster.texture);
            _bytes -= it->second.bytes;
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
