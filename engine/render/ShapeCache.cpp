#include "engine/render/ShapeCache.h"

#include <cmath>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/ShapeRaster.h"

namespace eng {

namespace {
constexpr uint64_t KeepFrames = 120;

uint64_t DrawingKey(const ShapeCache::Drawing& d) {
    const auto eighths = [](float pixels) { return uint64_t(std::lround(pixels * 8.f)) & 0x7FFF; };
    return uint64_t(d.shape) | eighths(d.width) << 4 | eighths(d.height) << 19 | uint64_t(d.paramPixels & 0xFFF) << 34 |
           uint64_t(d.degrees & 0x1FF) << 46 | uint64_t((d.shiftX8 + 1) & 0xF) << 55 |
           uint64_t((d.shiftY8 + 1) & 0xF) << 59;
}
}  // namespace

ShapeCache::~ShapeCache() {
    for (auto& [key, e] : _entries) SDL_DestroyTexture(e.raster.texture);
}

ShapeCache::Raster ShapeCache::Get(const Drawing& d, SDL_Color colour, uint64_t frame) {
    const bool tinted = (colour.r & colour.g & colour.b) != 0xFF;
    const Key key{DrawingKey(d), 0, uint8_t(1 + (tinted ? 1 : 0) + (colour.a != 0xFF ? 2 : 0))};
    if (auto it = _entries.find(key); it != _entries.end()) {
        it->second.lastUsed = frame;
        return it->second.raster;
    }
    return Make(d, key, SDL_Color{255, 255, 255, 255}, frame);
}

ShapeCache::Raster ShapeCache::Tinted(const Drawing& d, SDL_Color colour, uint64_t frame, uint64_t moment) {
    const Key key{DrawingKey(d), uint32_t(colour.r) << 24 | uint32_t(colour.g) << 16 | uint32_t(colour.b) << 8 | colour.a,
                  0};
    if (auto it = _entries.find(key); it != _entries.end()) {
        it->second.lastUsed = frame;
        return it->second.raster;
    }
    Asked& asked = _asked[KeyHash{}(key) % _asked.size()];
    if (asked.key == key && asked.moment + 1 == moment) return Make(d, key, colour, frame);
    // Asked twice at one moment (25 equal wells) still counts as this moment.
    if (!(asked.key == key && asked.moment == moment)) asked = {key, moment};
    return {};
}

ShapeCache::Raster ShapeCache::Make(const Drawing& d, Key key, SDL_Color colour, uint64_t frame) {
    const bool placed = d.shiftX8 >= 0;
    const Vec2 shift{d.shiftX8 / 8.f, d.shiftY8 / 8.f};
    const Int2 size = ShapeRaster::RasterSize(d.width, d.height, d.degrees);
    const int w = size.x + (placed ? 1 : 0), h = size.y + (placed ? 1 : 0);
    std::vector<uint8_t> alpha(size_t(w) * h);
    ShapeRaster::Rasterize(d.shape, d.width, d.height, float(d.paramPixels), d.degrees, alpha.data(),
                           placed ? &shift : nullptr);
    std::vector<uint32_t> pixels(alpha.size());
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    // The alpha as the blitter's own modulation would give it: coverage x alpha / 255, rounded.
    for (size_t i = 0; i < alpha.size(); ++i)
        pixels[i] = SDL_MapRGBA(format, colour.r, colour.g, colour.b, Uint8((alpha[i] * colour.a + 127) / 255));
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
    if (_bytes <= _budget) return;
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.lastUsed + KeepFrames < frame || (_bytes > Ceiling() && it->second.lastUsed < frame)) {
            Renderer::Forget(it->second.raster.texture);
            SDL_DestroyTexture(it->second.raster.texture);
            _bytes -= it->second.bytes;
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
