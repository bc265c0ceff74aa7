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
    const Spare texture = Texture(w, h, key.white, frame);
    if (!texture.texture) return {};
    const SDL_Rect part{0, 0, w, h};
    SDL_UpdateTexture(texture.texture, &part, pixels.data(), w * 4);
    ++_rasterisations;
    const Raster raster{texture.texture, w, h};
    if (_nodes.empty()) {
        _entries.emplace(key, Entry{raster, texture.width, texture.height, frame});
    } else {
        Entries::node_type node = std::move(_nodes.back());
        _nodes.pop_back();
        node.key() = key;
        node.mapped() = Entry{raster, texture.width, texture.height, frame};
        _entries.insert(std::move(node));
    }
    _bytes += texture.Bytes();
    return raster;
}

int ShapeCache::TextureSize(int n) {
    // At most an eighth larger past 32 pixels (a sixteenth past 128), where the memory is.
    const int step = n <= 32 ? 4 : n <= 128 ? 8 : n <= 512 ? 16 : 32;
    return (n + step - 1) / step * step;
}

ShapeCache::Spare ShapeCache::Texture(int rw, int rh, uint8_t kind, uint64_t frame) {
    // The smallest texture that holds the raster without wasting more than half its size again:
    // a spare's, or, with the cache full, that of a raster about to be dropped (the least
    // recently drawn of those alike). Steady play then makes no texture, whatever sizes a
    // drawing passes through.
    const int w = TextureSize(rw), h = TextureSize(rh);
    const size_t limit = size_t(w) * h * 3 / 2;
    const auto fits = [&](int tw, int th) { return tw >= rw && th >= rh && size_t(tw) * th <= limit; };
    size_t best = _spares.size(), bestArea = SIZE_MAX;
    for (size_t i = 0; i < _spares.size(); ++i) {
        const Spare& s = _spares[i];
        const size_t area = size_t(s.width) * s.height;
        if (fits(s.width, s.height) && (area < bestArea || (area == bestArea && s.kind == kind))) best = i, bestArea = area;
    }
    if (best < _spares.size()) {
        Spare s = _spares[best];
        _spareBytes -= s.Bytes();
        _spares.erase(_spares.begin() + ptrdiff_t(best));
        return s;
    }
    if (_bytes + _spareBytes + size_t(w) * h * 4 > _budget) {
        // Only a raster the next trim would drop anyway, with this one made: one drawn again and
        // again (a hint pulse's sizes) keeps its texture.
        const bool overCeiling = _bytes + size_t(w) * h * 4 > Ceiling() - SpareBudget();
        auto victim = _entries.end();
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            const Entry& e = it->second;
            const bool stale = e.lastUsed + KeepFrames < frame || (overCeiling && e.lastUsed < frame);
            if (!stale || !fits(e.textureWidth, e.textureHeight)) continue;
            const size_t area = size_t(e.textureWidth) * e.textureHeight;
            const size_t bestSoFar = victim == _entries.end() ? SIZE_MAX
                                                              : size_t(victim->second.textureWidth) * victim->second.textureHeight;
            if (area < bestSoFar || (area == bestSoFar && e.lastUsed < victim->second.lastUsed)) victim = it;
        }
        if (victim != _entries.end()) {
            const Spare s{victim->second.raster.texture, victim->second.textureWidth, victim->second.textureHeight,
                          victim->first.white};
            Renderer::Forget(s.texture);
            _bytes -= s.Bytes();
            Entries::node_type node = _entries.extract(victim);
            if (_nodes.size() < KeptNodes) _nodes.push_back(std::move(node));
            return s;
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, PixelCompositor::ReadableAccess(_sdl), w, h);
    if (!texture) return {nullptr, 0, 0, kind};
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return {texture, w, h, kind};
}

void ShapeCache::Drop(Entries::iterator it) {
    const Raster r = it->second.raster;
    const Spare spare{r.texture, it->second.textureWidth, it->second.textureHeight, it->first.white};
    const size_t bytes = spare.Bytes();
    Renderer::Forget(r.texture);
    _bytes -= bytes;
    // The oldest spares make room for the newest: sizes in use now are the likeliest again.
    while (!_spares.empty() && (_spares.size() >= KeptSpares || _spareBytes + bytes > SpareBudget())) {
        SDL_DestroyTexture(_spares.front().texture);
        _spareBytes -= _spares.front().Bytes();
        _spares.erase(_spares.begin());
    }
    if (bytes <= SpareBudget()) {
        _spares.push_back(spare);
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
