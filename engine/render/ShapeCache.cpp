#include "engine/render/ShapeCache.h"

#include <cmath>
#include <tuple>
#include <vector>

#include "engine/render/PixelCompositor.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeRaster.h"

namespace eng {

namespace {
constexpr uint64_t KeepFrames = 120, RecentFrames = 20;

uint64_t DrawingKey(const ShapeCache::Drawing& d) {
    const auto eighths = [](float pixels) { return uint64_t(std::lround(pixels * 8.f)) & 0x7FFF; };
    return uint64_t(d.shape) | eighths(d.width) << 4 | eighths(d.height) << 19 | uint64_t(d.paramPixels & 0xFFF) << 34 |
           uint64_t(d.degrees & 0x1FF) << 46 | uint64_t((d.shiftX8 + 1) & 0xF) << 55 |
           uint64_t((d.shiftY8 + 1) & 0xF) << 59;
}
}  // namespace

namespace {
constexpr size_t KeptNodes = 256;
// Ball-sized rasters (and their glows) on any phone screen fit; the board's outline or a
// screen-wide glow, made once per layout, gets scratch of its own that goes with it, so that it
// does not pin megabytes of scratch for the rest of the run.
constexpr size_t KeptScratchPixels = 400 * 400;
}  // namespace

ShapeCache::ShapeCache(SDL_Renderer* sdl, size_t budget) : _sdl(sdl), _budget(budget) {
    _entries.reserve(1024);
    _nodes.reserve(KeptNodes);
}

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
    const Slot texture = Texture(w, h, frame);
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

ShapeCache::Slot ShapeCache::Texture(int rw, int rh, uint64_t frame) {
    // Below the budget a raster made before stays, in case it is drawn again.
    const int w = TextureSize(rw), h = TextureSize(rh);
    if (_bytes + size_t(w) * h * 4 > _budget) DropStaleLarge(frame);
    const size_t after = _bytes + size_t(w) * h * 4;
    if (after > _budget) {
        auto victim = Victim(rw, rh, frame);
        // One drawn a moment ago is likely drawn again soon (a pulse goes through its sizes
        // over and over): taking its texture would only have it made again, taking another's,
        // and so round. Within an eighth above the budget a new texture is made instead.
        if (victim != _entries.end() && victim->second.lastUsed + RecentFrames >= frame && after <= _budget + _budget / 8)
            victim = _entries.end();
        if (victim != _entries.end()) {
            const Slot s{victim->second.raster.texture, victim->second.textureWidth, victim->second.textureHeight};
            Renderer::Forget(s.texture);
            _bytes -= s.Bytes();
            Entries::node_type node = _entries.extract(victim);
            if (_nodes.size() < KeptNodes) _nodes.push_back(std::move(node));
            return s;
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, PixelCompositor::ReadableAccess(_sdl), w, h);
    if (!texture) return {nullptr, 0, 0};
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return {texture, w, h};
}

ShapeCache::Entries::iterator ShapeCache::Victim(int rw, int rh, uint64_t frame) {
    // A texture that holds the raster without wasting more than half its size again. Of those
    // not drawn for a while the one that fits best; else the least recently drawn, though not
    // one drawn this frame.
    const int w = TextureSize(rw), h = TextureSize(rh);
    const size_t limit = size_t(w) * h * 3 / 2;
    const auto rank = [frame](const Entry& e) {
        const bool stale = e.lastUsed + KeepFrames < frame;
        const size_t area = size_t(e.textureWidth) * e.textureHeight;
        return std::tuple(!stale, stale ? area : e.lastUsed, e.lastUsed);
    };
    auto victim = _entries.end();
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        const Entry& e = it->second;
        if (e.lastUsed >= frame || e.textureWidth < rw || e.textureHeight < rh ||
            size_t(e.textureWidth) * e.textureHeight > limit)
            continue;
        if (victim == _entries.end() || rank(e) < rank(victim->second)) victim = it;
    }
    return victim;
}

void ShapeCache::Trim(uint64_t frame) {
    // Textures go only when the cache is past its ceiling (a frame drew more than it holds):
    // those of the least recently drawn rasters, until it is back within it. Below it a raster
    // not drawn for a while stays, for a new raster to take its texture.
    while (_bytes > Ceiling()) {
        auto oldest = _entries.end();
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->second.lastUsed < frame && (oldest == _entries.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        if (oldest == _entries.end()) return;
        Drop(oldest);
    }
}

void ShapeCache::DropStaleLarge(uint64_t frame) {
    // A texture is taken only by a raster of about its size, and rasters this large (the board's
    // outline, a screen-wide glow) are made once per layout: one not drawn for a while would sit
    // in the budget that the sizes being drawn now need.
    for (auto it = _entries.begin(); it != _entries.end();) {
        const Entry& e = it->second;
        const auto next = std::next(it);
        if (e.lastUsed + KeepFrames < frame && size_t(e.textureWidth) * e.textureHeight > KeptScratchPixels) Drop(it);
        it = next;
    }
}

void ShapeCache::Drop(Entries::iterator it) {
    Renderer::Forget(it->second.raster.texture);
    SDL_DestroyTexture(it->second.raster.texture);
    _bytes -= size_t(it->second.textureWidth) * it->second.textureHeight * 4;
    Entries::node_type node = _entries.extract(it);
    if (_nodes.size() < KeptNodes) _nodes.push_back(std::move(node));
}

}  // namespace eng
