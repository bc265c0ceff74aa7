#include "engine/render/GlyphShaper.h"

#if LINKFALL_GLYPH_SHAPER
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#endif

#include <algorithm>
#include <cstring>

namespace eng {

#if LINKFALL_GLYPH_SHAPER

namespace {
// FreeType's own floor and ceiling of 26.6 values, as SDL_ttf rounds them.
int Floor(int v) { return int((v & -64) / 64); }
int Ceil(int v) { return Floor(v + 63); }
// SDL_ttf's division of a product of two bytes by 255.
uint32_t DivideBy255(uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

// Rendered coverage past about 256 glyphs of the size is dropped and rendered again when needed
// (SDL_ttf keeps as many): a font size that met a whole alphabet must not hold it forever.
size_t InkBudget(int pixelSize) { return std::max<size_t>(size_t(128) * pixelSize * pixelSize, 64 * 1024); }

// The character map SDL_ttf chooses: a UCS-4 one, else the first Unicode or symbol one.
void ChooseCharmap(FT_Face face) {
    for (int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map->platform_id == 3 && map->encoding_id == 10) {
            FT_Set_Charmap(face, map);
            return;
        }
    }
    for (int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
            (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0) {
            FT_Set_Charmap(face, map);
            return;
        }
    }
}

size_t CharacterCount(std::string_view utf8) {
    return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}
}  // namespace

std::unique_ptr<GlyphShaper::Family> GlyphShaper::Family::Open(std::span<const uint8_t> bytes) {
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    std::unique_ptr<Family> family(new Family());
    family->_face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    return family;
}

GlyphShaper::Family::~Family() { hb_face_destroy(_face); }

std::unique_ptr<GlyphShaper> GlyphShaper::Open(Family& family, int pixelSize) {
    std::unique_ptr<GlyphShaper> shaper(new GlyphShaper());
    // HarfBuzz opens the FreeType face over the family's bytes and sizes it from the font's
    // scale; the character map and the size are then set again as SDL_ttf sets them.
    hb_font_t* font = shaper->_font = hb_font_create(family._face);
    hb_font_set_scale(font, pixelSize * 64, pixelSize * 64);
    hb_ft_font_set_funcs(font);
    FT_Face face = hb_ft_font_get_face(font);
    // Bitmap-only faces are sized another way by SDL_ttf; they stay with it.
    if (!face || !FT_IS_SCALABLE(face)) return nullptr;
    ChooseCharmap(face);
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(pixelSize) * 64, 0, 0) != 0) return nullptr;
    shaper->_face = face;
    shaper->_pixelSize = pixelSize;
    const FT_Fixed scale = face->size->metrics.y_scale;
    shaper->_ascent = Ceil(int(FT_MulFix(face->ascender, scale)));
    shaper->_height = Ceil(int(FT_MulFix(face->ascender - face->descender, scale)));
    shaper->_lineSkip = Ceil(int(FT_MulFix(face->height, scale)));
    // Advances hinted as the glyphs are: HarfBuzz's FreeType font takes them unhinted otherwise.
    hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
    hb_ft_font_changed(font);
    shaper->_buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(shaper->_buffer)) return nullptr;
    shaper->RenderNumbers();
    return shaper;
}

void GlyphShaper::RenderNumbers() {
    // Numbers are most of what changes while a game plays (scores, counters, levels): a size
    // renders their glyphs as it opens, and FreeType makes the size's hinting context then, so that
    // a counter reaching a digit not drawn before does not allocate in the middle of a move.
    Layout layout;
    if (!Shape("+-0123456789,.%", 0, layout)) return;
    // A font without them (icons) has only its missing-glyph box to show for them.
    for (const Placed& p : _placed)
        if (p.index != 0) Render(p.index, *p.glyph);
}

GlyphShaper::~GlyphShaper() {
    if (_buffer) hb_buffer_destroy(_buffer);
    // The face is HarfBuzz's, closed with its font.
    if (_font) hb_font_destroy(_font);
}

GlyphShaper::Glyph* GlyphShaper::Measured(uint32_t index) {
    Glyph& glyph = _glyphs[index];
    if (glyph.measured) return &glyph;
    if (FT_Load_Glyph(_face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return nullptr;
    const FT_GlyphSlot slot = _face->glyph;
    glyph.boxLeft = slot->bitmap_left;
    glyph.boxTop = slot->bitmap_top;
    glyph.boxWidth = int(slot->bitmap.width);
    glyph.boxRows = int(slot->bitmap.rows);
    if (glyph.boxLeft == 0 && glyph.boxTop == 0 && glyph.boxWidth == 0 && glyph.boxRows == 0) {
        // Older FreeType leaves the box unset until rendering: take it from the metrics.
        const FT_Glyph_Metrics& m = slot->metrics;
        const int minx = Floor(int(m.horiBearingX)), maxx = Ceil(int(m.horiBearingX + m.width));
        const int maxy = Floor(int(m.horiBearingY)), miny = maxy - Ceil(int(m.height));
        glyph = Glyph{minx, maxy, maxx - minx, maxy - miny};
    }
    glyph.measured = true;
    return &glyph;
}

bool GlyphShaper::Render(uint32_t index, Glyph& glyph) {
    if (glyph.rendered) return glyph.drawable;
    if (FT_Load_Glyph(_face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL | FT_LOAD_COLOR) != 0) return false;
    const FT_GlyphSlot slot = _face->glyph;
    glyph.rendered = true;
    glyph.drawable = slot->format == FT_GLYPH_FORMAT_OUTLINE && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
                     slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    if (!glyph.drawable) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.rows = glyph.width == 0 ? 0 : int(bitmap.rows);
    glyph.ink = _ink.size();
    _ink.resize(_ink.size() + size_t(glyph.width) * glyph.rows);
    for (int row = 0; row < glyph.rows; ++row)
        std::memcpy(_ink.data() + glyph.ink + size_t(row) * glyph.width, bitmap.buffer + ptrdiff_t(row) * bitmap.pitch,
                    size_t(glyph.width));
    return true;
}

bool GlyphShaper::Shape(std::string_view utf8, int limit, Layout& layout) {
    // SDL_ttf takes the text up to its first NUL.
    utf8 = utf8.substr(0, std::min(utf8.find('\0'), utf8.size()));
    hb_buffer_clear_contents(_buffer);
    hb_buffer_set_direction(_buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(_buffer, HB_SCRIPT_UNKNOWN);
    hb_buffer_add_utf8(_buffer, utf8.data(), int(utf8.size()), 0, int(utf8.size()));
    hb_shape(_font, _buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(_buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(_buffer, &count);
    _placed.clear();
    int x = 0, y = 0, minx = 0, maxx = 0, miny = 0, maxy = _height;
    layout = Layout{};
    for (unsigned g = 0; g < count; ++g) {
        Glyph* glyph = Measured(info[g].codepoint);
        if (!glyph) return false;
        const Placed placed{info[g].codepoint, glyph, x + position[g].x_offset, y + _ascent * 64 - position[g].y_offset};
        x += position[g].x_advance;
        y += position[g].y_advance;
        _placed.push_back(placed);
        const int left = Floor(placed.x) + glyph->boxLeft, top = Floor(placed.y) - glyph->boxTop;
        minx = std::min(minx, left);
        maxx = std::max(maxx, left + glyph->boxWidth);
        miny = std::min(miny, top);
        maxy = std::max(maxy, top + glyph->boxRows);
        if (limit > 0) {
            const int width = std::max(maxx, Floor(x)) - minx;
            if (width <= limit) {
                layout.fitWidth = width;
                ++layout.fitCount;
            }
            if (width >= limit) break;
        }
    }
    if (limit > 0 && unsigned(layout.fitCount) == count) layout.fitCount = int(CharacterCount(utf8));
    // A text of blanks is as wide as its advances.
    maxx = std::max(maxx, Floor(x));
    layout.xstart = minx < 0 ? -minx : 0;
    layout.ystart = miny < 0 ? -miny : 0;
    layout.width = maxx - minx;
    layout.height = maxy - miny;
    return true;
}

bool GlyphShaper::Measure(std::string_view utf8, Extent& extent) {
    Layout layout;
    if (!Shape(utf8, 0, layout)) return false;
    extent = Extent{layout.width, layout.height};
    return true;
}

bool GlyphShaper::Fit(std::string_view utf8, int limit, int& extent, int& count) {
    Layout layout;
    if (!Shape(utf8, limit, layout)) return false;
    extent = layout.fitWidth;
    count = layout.fitCount;
    return true;
}

bool GlyphShaper::Draw(std::string_view utf8, SDL_Color color, uint32_t* canvas, int width, int height, int x, int y,
                       Extent& drawn) {
    Layout layout;
    if (!Shape(utf8, 0, layout)) return false;
    // SDL_ttf renders nothing for a text without width.
    if (layout.width == 0) {
        drawn = Extent{};
        return true;
    }
    if (_ink.size() > InkBudget(_pixelSize)) {
        _ink.clear();
        for (auto& [_, g] : _glyphs) g.rendered = false;
    }
    for (const Placed& p : _placed)
        if (!Render(p.index, *p.glyph)) return false;
    drawn = Extent{layout.width, layout.height};
    // The surface's part inside the canvas, in canvas coordinates.
    const int x0 = std::max(x, 0), x1 = std::min(x + layout.width, width);
    const int y0 = std::max(y, 0), y1 = std::min(y + layout.height, height);
    if (x0 >= x1 || y0 >= y1) return true;
    const uint32_t background = uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b;
    for (int row = y0; row < y1; ++row) std::fill(canvas + ptrdiff_t(row) * width + x0, canvas + ptrdiff_t(row) * width + x1, background);
    const uint32_t alpha = color.a ? color.a : 255;
    for (const Placed& p : _placed) {
        const Glyph& glyph = *p.glyph;
        // The glyph's place on the surface, kept to the surface as SDL_ttf keeps it, then to the canvas.
        const int gx = layout.xstart + Floor(p.x) + glyph.left, gy = layout.ystart + Floor(p.y) - glyph.top;
        const int cx0 = std::max({gx, 0}) + x, cx1 = std::min(gx + glyph.width, layout.width) + x;
        const int cy0 = std::max({gy, 0}) + y, cy1 = std::min(gy + glyph.rows, layout.height) + y;
        for (int row = std::max(cy0, y0); row < std::min(cy1, y1); ++row) {
            const uint8_t* ink = _ink.data() + glyph.ink + size_t(row - y - gy) * glyph.width;
            uint32_t* out = canvas + ptrdiff_t(row) * width;
            for (int col = std::max(cx0, x0); col < std::min(cx1, x1); ++col) {
                const uint32_t coverage = ink[col - x - gx];
                out[col] |= (alpha == 255 ? coverage : DivideBy255(alpha * coverage)) << 24;
            }
        }
    }
    return true;
}

#else
// The browser's SDL_ttf is built without HarfBuzz, so there is nothing to shape with: SDL_ttf draws
// every text there.
std::unique_ptr<GlyphShaper::Family> GlyphShaper::Family::Open(std::span<const uint8_t>) { return nullptr; }
GlyphShaper::Family::~Family() = default;
std::unique_ptr<GlyphShaper> GlyphShaper::Open(Family&, int) { return nullptr; }
GlyphShaper::~GlyphShaper() = default;
bool GlyphShaper::Measure(std::string_view, Extent&) { return false; }
bool GlyphShaper::Fit(std::string_view, int, int&, int&) { return false; }
bool GlyphShaper::Draw(std::string_view, SDL_Color, uint32_t*, int, int, int, int, Extent&) { return false; }
#endif

}  // namespace eng
