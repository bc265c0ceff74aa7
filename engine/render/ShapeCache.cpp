#include "engine/render/ShapeCache.h"

#include <cmath>
#include <vector>

#include "engine/render/PixelCompositor.h"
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

namespace {
constexpr size_t KeptNodes = 256, KeptSpares = 48;
// Ball-sized rasters (and their glows) on any phone screen fit; the board's outline or a
// screen-wide glow, made once per layout, gets scratch of its own that goes with it, so that it
// does not pin megabytes of scratch for the rest of the run.
constexpr size_t KeptScratchPixels = 400 * 400;
}  // namespace

ShapeCache::ShapeCache(SDL_Renderer* sdl, size_t budget) : _sdl(sdl), _budget(budget) {
    _entries.reserve(1024);
    _nodes.reserve(KeptNodes);
    _spares.reserve(KeptSpares);
}

ShapeCache::~ShapeCache() {
    for (auto& [key, e] : _entries) SDL_DestroyTexture(e.raster.texture);
    for (const Spare& s : _spares) SDL_DestroyTexture(s.texture);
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
    const size_t count = size_t(w) * h;
    std::vector<uint8_t> ownAlpha;
    std::vector<uint32_t> ownPixels;
    const bool kept = count <= KeptScratchPixels;
    std::vector<uint8_t>& alpha = kept ? _alpha : ownAlpha;
    std::vector<uint32_t>& pixels = kept ? _pixels : ownPixels;
    if (alpha.size() < count) alpha.resize(count);
    if (pixels.size() < count) pixels.resize(count);
    ShapeRaster::Rasterize(d.shape, d.width, d.height, float(d.paramPixels), d.degrees, alpha.data(),
                           placed ? &shift : nullptr);
    // ARGB8888 as it lies in memory. The alpha as the blitter's own modulation would give it:
    // coverage x alpha / 255, rounded.
    const uint32_t rgb = uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
    for (size_t i = 0; i < count; ++i) pixels[i] = uint32_t((alpha[i] * colour.a + 127) / 255) << 24 | rgb;
    SDL_Texture* texture = Texture(w, h);
    if (!texture) return {};
    SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
    ++_rasterisations;
    const size_t bytes = count * 4;
    const Raster raster{texture, w, h};
    if (_nodes.empty()) {
        _entries.emplace(key, Entry{raster, bytes, frame});
    } else {
        Entries::node_type node = std::move(_nodes.back());
        _nodes.pop_back();
        node.key() = key;
        node.mapped() = Entry{raster, bytes, frame};
        _entries.insert(std::move(node));
    }
    _bytes += bytes;
    return raster;
}

SDL_Texture* ShapeCache::Texture(int w, int h) {
    for (size_t i = 0; i < _spares.size(); ++i) {
        if (_spares[i].width != w || _spares[i].height != h) continue;
        SDL_Texture* texture = _spares[i].texture;
        _spareBytes -= size_t(w) * h * 4;
        _spares.erase(_spares.begin() + ptrdiff_t(i));
        return texture;
    }
    SDL_Texture* texture = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, PixelCompositor::ReadableAccess(_sdl), w, h);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

void ShapeCache::Drop(Entries::iterator it) {
    const Raster r = it->second.raster;
    const size_t bytes = it->second.bytes;
    Renderer::Forget(r.texture);
    _bytes -= bytes;
    // The oldest spares make room for the newest: sizes in use now are the likeliest again.
    while (!_spares.empty() && (_spares.size() >= KeptSpares || _spareBytes + bytes > SpareBudget())) {
        SDL_DestroyTexture(_spares.front().texture);
        _spareBytes -= size_t(_spares.front().width) * _spares.front().height * 4;
        _spares.erase(_spares.begin());
    }
    if (bytes <= SpareBudget()) {
        _spares.push_back({r.texture, r.width, r.height});
        _spareBytes += bytes;
    } else {
        SDL_DestroyTexture(r.texture);
    }
    Entries::node_type node = _entries.extract(it);
    if (_nodes.size() < KeptNodes) _nodes.push_back(std::move(node));
}

void ShapeCache::Trim(uint64_t frame) {
    if (_bytes <= _budget) return;
    // Rasters and spares together stay within the ceiling.
    const size_t ceiling = Ceiling() - SpareBudget();
    for (auto it = _entries.begin(); it != _entries.end();) {
        const auto next = std::next(it);
        if (it->second.lastUsed + KeepFrames < frame || (_bytes > ceiling && it->second.lastUsed < frame)) Drop(it);
        it = next;
    }
}

}  // namespace eng
