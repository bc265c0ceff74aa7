#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/MappedFile.h"
#include "engine/render/GlyphShaper.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

// Fonts by asset key ("Fonts/DejaVuSans.ttf") and pixel size. Each file is mapped once and opened
// at the sizes asked for, one font object per size. Every open size keeps a cache of rendered
// glyphs that grows with the square of its size, so the open sizes are held to a budget of
// glyph area: past it, the least recently used are closed (and opened again when asked for).
// A missing font falls back to the default face, then to the system's DejaVu Sans.
// Where HarfBuzz is built in, each size also has a GlyphShaper, which draws texts without
// allocating (SDL_ttf's font then only gives the metrics and draws what the shaper declines).
class FontCache {
public:
    static constexpr std::string_view DefaultFont = "Fonts/DejaVuSans.ttf";

    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    struct Face {
        TTF_Font* font = nullptr;
        GlyphShaper* shaper = nullptr;  // null where there is none
    };
    // A null font only when no font at all can be found. Valid until the next Get.
    Face Get(std::string_view key, int pixelSize, uint64_t frame);

    // At most this many sizes open, and at most the glyph area of this many 96-pixel sizes.
    static constexpr size_t MaxOpen = 24;
    static constexpr int64_t AreaBudget = 24 * 96 * 96;
    size_t OpenCount() const { return _open.size(); }
    // The sum of the squares of the open sizes.
    int64_t OpenArea() const;

private:
    const MappedFile* Bytes(std::string_view key);
    struct Open {
        std::string key;
        int size;
        TTF_Font* font;
        std::unique_ptr<GlyphShaper> shaper;
        uint64_t lastUsed;
    };
    std::unordered_map<std::string, MappedFile> _files;  // key -> file contents (empty = missing)
    std::vector<Open> _open;
};

}  // namespace eng
