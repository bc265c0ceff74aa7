#pragma once
#include <SDL_pixels.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct hb_face_t;
struct hb_font_t;
struct hb_buffer_t;

namespace eng {

// One font at one pixel size, shaped by HarfBuzz and drawn from FreeType glyphs kept here, placed
// and blended by the same rules as SDL_ttf's blended text: the same pixels, byte for byte, as
// TTF_RenderUTF8_Blended gives for a font opened by TTF_OpenFontRW at that size. SDL_ttf makes a
// surface, a shaping buffer and glyph images anew for every text; a counter that changes every
// frame would allocate every frame. Here the buffer is kept, each glyph is rendered once, and the
// text is drawn into the caller's pixels, so once a text's glyphs have been seen nothing is
// allocated.
//
// A text with a glyph drawn otherwise (colour glyphs, embedded bitmaps) is declined: Measure and
// Draw answer false, and the caller uses SDL_ttf for it.
class GlyphShaper {
public:
    // One font file's shaping tables, shared by its sizes: the plans HarfBuzz makes for shaping
    // and its tables of substitutions and placements are made once, not once per size.
    class Family {
    public:
        // Null without HarfBuzz. `bytes` must outlive the family.
        static std::unique_ptr<Family> Open(std::span<const uint8_t> bytes);
        ~Family();
        Family(const Family&) = delete;
        Family& operator=(const Family&) = delete;

    private:
        friend class GlyphShaper;
        Family() = default;
        hb_face_t* _face = nullptr;
    };

    // Null when FreeType cannot open the font at that size. `family` must outlive the shaper.
    static std::unique_ptr<GlyphShaper> Open(Family& family, int pixelSize);
    ~GlyphShaper();
    GlyphShaper(const GlyphShaper&) = delete;
    GlyphShaper& operator=(const GlyphShaper&) = delete;

    // The size of the surface SDL_ttf would render `utf8` into (TTF_SizeUTF8); 0 x 0 when the text
    // would not be rendered at all (nothing but zero-width glyphs, or empty).
    struct Extent {
        int width = 0, height = 0;
    };
    bool Measure(std::string_view utf8, Extent& extent);
    // How much of `utf8` fits in `limit` pixels, as TTF_MeasureUTF8 answers: the width of the part
    // that fits and its length in characters.
    bool Fit(std::string_view utf8, int limit, int& extent, int& count);
    // Draws `utf8` as TTF_RenderUTF8_Blended would render it in `color`, with that surface's top
    // left at (x, y) of `canvas` (ARGB8888, `width` x `height`, rows packed): every pixel of the
    // surface that falls inside the canvas is replaced, the ones without ink by the colour at zero
    // alpha, as a copy of the surface would. `drawn` is the surface's size.
    bool Draw(std::string_view utf8, SDL_Color color, uint32_t* canvas, int width, int height, int x, int y,
              Extent& drawn);

    // TTF_FontHeight, TTF_FontAscent, TTF_FontLineSkip.
    int Height() const { return _height; }
    int Ascent() const { return _ascent; }
    int LineSkip() const { return _lineSkip; }
    // The bytes held by rendered glyphs.
    size_t GlyphBytes() const { return _ink.capacity(); }

private:
    GlyphShaper() = default;
    struct Glyph {
        // Where the outline's box sits, from loading it (what SDL_ttf measures with).
        int boxLeft = 0, boxTop = 0, boxWidth = 0, boxRows = 0;
        // The rendered coverage, from rendering it (what SDL_ttf draws): `rows` rows of `width`
        // bytes at `ink` in _ink.
        int left = 0, top = 0, width = 0, rows = 0;
        size_t ink = 0;
        bool measured = false, rendered = false, drawable = true;
    };
    struct Placed {
        uint32_t index;
        Glyph* glyph;  // measured; the map's entries stay where they are
        int x, y;      // 26.6
    };
    struct Layout {
        int width = 0, height = 0, xstart = 0, ystart = 0;
        int fitWidth = 0, fitCount = 0;
    };
    // Shapes `utf8` into _placed and sizes it; with `limit` > 0, also how much fits in it.
    bool Shape(std::string_view utf8, int limit, Layout& layout);
    Glyph* Measured(uint32_t index);
    // Renders a measured glyph once; false when it cannot be, or is not drawn as SDL_ttf draws it.
    bool Render(uint32_t index, Glyph& glyph);
    void RenderNumbers();

    FT_FaceRec_* _face = nullptr;
    hb_font_t* _font = nullptr;
    hb_buffer_t* _buffer = nullptr;
    int _pixelSize = 0, _ascent = 0, _height = 0, _lineSkip = 0;
    std::unordered_map<uint32_t, Glyph> _glyphs;
    std::vector<uint8_t> _ink;
    std::vector<Placed> _placed;
};

}  // namespace eng
