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
// at the sizes asked for, one face per size. Every open size keeps a cache of rendered glyphs
// that grows with the square of its size, so the open sizes are held to a budget of glyph area:
// past it, the least recently used are closed (and opened again when asked for). A missing font
// falls back to the default face, then to the system's DejaVu Sans.
// Where HarfBuzz is built in, a face is a GlyphShaper, which draws texts without allocating, and
// SDL_ttf's font of that size is opened only for a text the shaper declines; elsewhere it is
// SDL_ttf's font alone.
class FontCache {
public:
    static constexpr std::string_view DefaultFont = "Fonts/DejaVuSans.ttf";

    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    class Face {
    public:
        struct File {
            MappedFile bytes;  // empty when missing
            std::unique_ptr<GlyphShaper::Family> family;
        };
        Face(std::string key, int size, File& file) : _key(std::move(key)), _size(size), _file(file) {}
        ~Face();
        Face(const Face&) = delete;
        Face& operator=(const Face&) = delete;

        // Null where there is no shaper.
        GlyphShaper* Shaper() const { return _shaper.get(); }
        // SDL_ttf's font, opened by the first call; null when it cannot be opened.
        TTF_Font* Ttf();
        // TTF_FontHeight and TTF_FontLineSkip.
        int Height();
        int LineSkip();

    private:
        friend class FontCache;
        bool Open();
        std::string _key;
        int _size;
        File& _file;
        std::unique_ptr<GlyphShaper> _shaper;
        TTF_Font* _ttf = nullptr;
        bool _ttfFailed = false;
        uint64_t _lastUsed = 0;
    };
    // Null only when no font at all can be found. Valid until the next Get.
    Face* Get(std::string_view key, int pixelSize, uint64_t frame);

    // At most this many sizes open, and at most the glyph area of this many 96-pixel sizes.
    static constexpr size_t MaxOpen = 24;
    static constexpr int64_t AreaBudget = 24 * 96 * 96;
    size_t OpenCount() const { return _open.size(); }
    // The sum of the squares of the open sizes.
    int64_t OpenArea() const;

private:
    Face::File* Find(std::string_view key);
    std::unordered_map<std::string, Face::File> _files;
    std::vector<std::unique_ptr<Face>> _open;
};

}  // namespace eng
