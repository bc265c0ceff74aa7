#pragma once
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/Sprite.h"

namespace eng {

// Rasterised shapes as textures, within a budget. Past it, rasters larger than a ball's that were
// not drawn for 120 frames are destroyed, and a new raster takes the texture of one made before
// where one fits (one not drawn for 120 frames, else the least recently drawn, never one drawn
// this frame, and within an eighth above the budget none drawn in the last 20 frames), and a
// texture is made only where none fits; past a ceiling a quarter above the budget, the
// textures of the least recently drawn are destroyed after the frame. Steady play, whatever sizes
// its drawings pass through, then makes no texture (SDL allocates for every texture it makes).
// Two kinds of raster:
//  - white, with the shape's coverage as alpha, tinted while drawing: one per (shape, size
//    bucket, parameter, turn), for drawings that change from frame to frame (a punch, a fade);
//  - tinted, with the colour and alpha baked in, at the exact size: one per drawing that stays
//    as it is, copied as it stands, which costs the software renderer a fraction of a tint.
class ShapeCache {
public:
    // The budget for a screen of `screenPixels`: about two screens' worth of rasters, and at
    // least 5 MiB (an idle board at 540 x 960 draws about that much again and again).
    static size_t BudgetFor(int64_t screenPixels) { return std::max(size_t(5) << 20, size_t(screenPixels) * 8); }

    ShapeCache(SDL_Renderer* sdl, size_t budget);
    ~ShapeCache();
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    // The raster lies in the top-left width x height pixels of its texture, which may be a few
    // pixels larger (see TextureSize); the rest of the texture is never drawn.
    struct Raster {
        SDL_Texture* texture = nullptr;  // null when SDL cannot make one
        int width = 0, height = 0;       // pixels, padding included
        SDL_Point Source() const { return {width, height}; }
    };
    struct Drawing {
        Shape shape;
        float width, height;  // pixels: whole ones for a white raster, eighths for a tinted one
        int paramPixels, degrees;
        // A tinted raster is placed to an eighth of a pixel (see ShapeRaster::Rasterize); its
        // shift in eighths, or -1 for a raster centred as it is.
        int shiftX8 = -1, shiftY8 = -1;
    };
    // White with the shape's coverage as alpha (see ShapeRaster::Rasterize), for drawing in
    // `colour`. Drawings tinted and untinted, opaque and translucent get rasters of their own:
    // the software blitter prepares a texture anew (allocating) whenever its kind of blit changes.
    Raster Get(const Drawing& d, SDL_Color colour, uint64_t frame);
    // The drawing in `colour`, once it was asked for at the game frame (`moment`) before too: it
    // stays as it is. Until then an empty raster, and the caller tints a white one. A frame drawn
    // again at the same moment (a screenshot) is no sign of a drawing that stays.
    Raster Tinted(const Drawing& d, SDL_Color colour, uint64_t frame, uint64_t moment);
    void Trim(uint64_t frame);

    // The size of the texture made for a raster of n pixels: a little larger, in steps, so that a
    // drawing whose size animates finds a texture of a raster dropped before it.
    static int TextureSize(int n);

    size_t Count() const { return _entries.size(); }
    // The textures of the rasters held.
    size_t Bytes() const { return _bytes; }
    uint64_t Rasterisations() const { return _rasterisations; }
    // Scratch kept for the next raster, in bytes.
    size_t ScratchBytes() const { return _alpha.capacity() + _pixels.capacity() * sizeof(uint32_t); }

private:
    struct Key {
        uint64_t drawing;
        uint32_t colour;  // 0 for a white raster; a tinted one always has alpha
        uint8_t white;    // a white raster's kind of blit, plus one; 0 for a tinted one
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        // Mixed through every bit: the table of drawings asked for is indexed by the low bits, and
        // opaque colours all share theirs (the alpha), as drawings of one size share most of theirs.
        size_t operator()(const Key& k) const {
            uint64_t h = k.drawing ^ (uint64_t(k.colour) << 8 | k.white) * 0x9E3779B97F4A7C15ull;
            h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
            h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
            return size_t(h ^ (h >> 31));
        }
    };
    struct Entry {
        Raster raster;
        int textureWidth, textureHeight;
        uint64_t lastUsed;
    };
    // Drawings asked for tinted and not made yet, by the frame they were last asked in. Fixed
    // storage: a fade asks for a new colour every frame, and must not allocate for it.
    struct Asked {
        Key key{};
        uint64_t moment = 0;
    };
    using Entries = std::unordered_map<Key, Entry, KeyHash>;
    struct Slot {
        SDL_Texture* texture;
        int width, height;  // the texture's
        size_t Bytes() const { return size_t(width) * height * 4; }
    };
    Raster Make(const Drawing& d, Key key, SDL_Color colour, uint64_t frame);
    // A texture that holds a w x h raster: one taken from a raster the cache can do without at
    // `frame`, or a new one of TextureSize.
    Slot Texture(int w, int h, uint64_t frame);
    // The raster whose texture a w x h one takes at `frame`, or end().
    Entries::iterator Victim(int w, int h, uint64_t frame);
    // Drops the rasters larger than a ball's that were not drawn for a while.
    void DropStaleLarge(uint64_t frame);
    void Drop(Entries::iterator it);
    size_t Ceiling() const { return _budget + _budget / 4; }

    SDL_Renderer* _sdl;
    size_t _budget;
    Entries _entries;
    std::array<Asked, 256> _asked{};
    // Kept storage, so that a raster made in steady play allocates nothing: the coverage and
    // pixels of the one being made, and the map's nodes of dropped rasters.
    std::vector<uint8_t> _alpha;
    std::vector<uint32_t> _pixels;
    std::vector<Entries::node_type> _nodes;
    size_t _bytes = 0;
    uint64_t _rasterisations = 0;
};

}  // namespace eng
