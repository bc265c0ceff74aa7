#pragma once
#include <cstdint>
#include <unordered_map>

#include "engine/render/Sprite.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

// Rasterised shapes as textures, one per (shape, pixel width, pixel height, parameter). Entries
// not drawn for a while are dropped once the cache grows past its budget.
class ShapeCache {
public:
    explicit ShapeCache(SDL_Renderer* sdl) : _sdl(sdl) {}
    ~ShapeCache();
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    struct Raster {
        SDL_Texture* texture = nullptr;  // null when SDL cannot make one
        int width = 0, height = 0;       // pixels, padding included
    };
    // White with the shape's coverage as alpha (see ShapeRaster::Rasterize).
    Raster Get(Shape shape, int width, int height, int paramPixels, int degrees, uint64_t frame);
    void Trim(uint64_t frame);

    size_t Count() const { return _entries.size(); }
    uint64_t Rasterisations() const { return _rasterisations; }

private:
    struct Entry {
        Raster raster;
        size_t bytes;
        uint64_t lastUsed;
    };
    SDL_Renderer* _sdl;
    std::unordered_map<uint64_t, Entry> _entries;
    size_t _bytes = 0;
    uint64_t _rasterisations = 0;
};

}  // namespace eng
