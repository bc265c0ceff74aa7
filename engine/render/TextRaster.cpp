#include "engine/render/TextRaster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/render/FontCache.h"
#include "engine/render/GlyphShaper.h"
#include "engine/render/PixelCompositor.h"
#include "engine/render/Renderer.h"
#include "engine/render/RichText.h"

namespace eng {

namespace {
uint64_t g_rasterisations = 0;
// Texts up to this size are put together in one buffer kept for the next; a larger one (a page of
// wrapped text, made once) gets its own, which goes with it.
constexpr size_t KeptCanvasPixels = 512 * 128;
std::vector<uint32_t> g_canvas;
// A text's texture up to this size is kept for any shorter text after it.
constexpr int64_t KeptTexturePixels = 256 * 256;

// Whether a tw x th texture serves a w x h text: a little larger does (a counter that goes from 9
// to 10 and back); a large one far too large for it does not, so that it does not hold memory.
bool Serves(int tw, int th, int w, int h) {
    const int64_t held = int64_t(tw) * th;
    return w <= tw && h <= th && (held <= KeptTexturePixels || held <= int64_t(w) * h * 2);
}

// Textures of texts gone, for the texts made after them (score pop-ups come and go with every
// move, and SDL allocates for every texture it makes): the newest few, up to a fixed number of
// pixels in all, made by the renderer that stands now (the others went with theirs).
struct SpareTexture {
    SDL_Texture* texture;
    int width, height;
};
struct SpareTextures {
    std::array<SpareTexture, 32> kept{};
    size_t count = 0;
    int64_t pixels = 0;
    uint64_t generation = 0;

    void Current() {
        if (generation == Renderer::Generation()) return;
        count = 0;
        pixels = 0;
        generation = Renderer::Generation();
    }
    void Remove(size_t i) {
        pixels -= int64_t(kept[i].width) * kept[i].height;
        std::copy(kept.begin() + ptrdiff_t(i) + 1, kept.begin() + ptrdiff_t(count), kept.begin() + ptrdiff_t(i));
        --count;
    }
    void Keep(SpareTexture t) {
        Current();
        const int64_t size = int64_t(t.width) * t.height;
        if (size > KeptSparePixels) {
            SDL_DestroyTexture(t.texture);
            return;
        }
        while (count > 0 && (count == kept.size() || pixels + size > KeptSparePixels)) {
            SDL_DestroyTexture(kept[0].texture);
            Remove(0);
        }
        kept[count++] = t;
        pixels += size;
    }
    // The smallest kept texture that serves a w x h text, taken out; a null texture when none.
    SpareTexture Take(int w, int h) {
        Current();
        size_t best = count;
        for (size_t i = 0; i < count; ++i) {
            const SpareTexture& t = kept[i];
            if (Serves(t.width, t.height, w, h) &&
                (best == count || int64_t(t.width) * t.height < int64_t(kept[best].width) * kept[best].height))
                best = i;
        }
        if (best == count) return {nullptr, 0, 0};
        const SpareTexture t = kept[best];
        Remove(best);
        return t;
    }
    static constexpr int64_t KeptSparePixels = 2 * 256 * 256;
};
SpareTextures g_spares;

// A text laid into lines: pieces of one colour on one line, their bytes one after another in
// `chars`. Kept from one text to the next, as is everything a text is put together in: a text
// that changes every frame must not allocate for it.
struct Segment {
    size_t begin, length;
    SDL_Color color;
    size_t line;
};
struct Line {
    int width = 0;
    int x = 0;  // where the next piece goes while the line is put together
};
// A segment measured, on its line: drawn by the shaper, or rendered by SDL_ttf into `glyphs`.
struct Piece {
    const Segment* segment;
    SDL_Surface* glyphs;
    int width;
};
struct Laid {
    std::string chars, token;
    std::vector<Piece> pieces;
    std::vector<Segment> segments;
    std::vector<Line> lines;
    std::vector<RichText::Run> runs;
};
Laid g_laid;

SDL_Color ToSdl(Color c) {
    auto ch = [](float v) { return Uint8(std::lround(Clamp01(v) * 255.f)); };
    return SDL_Color{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

int Measure(FontCache::Face& face, const std::string& s) {
    if (s.empty()) return 0;
    GlyphShaper::Extent extent;
    if (face.Shaper() && face.Shaper()->Measure(s, extent)) return extent.width;
    int w = 0, h = 0;
    return face.Ttf() && TTF_SizeUTF8(face.Ttf(), s.c_str(), &w, &h) == 0 ? w : 0;
}

// How many characters of `s` fit in `limit` pixels.
int Fitting(FontCache::Face& face, const std::string& s, int limit) {
    int extent = 0, count = 0;
    if ((!face.Shaper() || !face.Shaper()->Fit(s, limit, extent, count)) && face.Ttf())
        TTF_MeasureUTF8(face.Ttf(), s.c_str(), limit, &extent, &count);
    return count;
}

// Lays runs into lines, wrapping at spaces when `wrap` > 0 (a word longer than a line is split
// where it stops fitting).
void Layout(FontCache::Face& face, bool tagged, Color base, int wrap, Laid& out) {
    out.chars.clear();
    out.segments.clear();
    out.lines.assign(1, Line{});
    int x = 0;
    bool wrapped = false;
    auto newLine = [&] {
        out.lines.emplace_back();
        x = 0;
    };
    auto append = [&](std::string_view piece, SDL_Color color) {
        const size_t line = out.lines.size() - 1;
        if (!out.segments.empty()) {
            Segment& last = out.segments.back();
            const SDL_Color c = last.color;
            if (last.line == line && c.r == color.r && c.g == color.g && c.b == color.b && c.a == color.a) {
                out.chars.append(piece);
                last.length += piece.size();
                return;
            }
        }
        out.segments.push_back(Segment{out.chars.size(), piece.size(), color, line});
        out.chars.append(piece);
    };
    std::string& token = out.token;
    for (const RichText::Run& run : out.runs) {
        const SDL_Color color = ToSdl(run.color ? *run.color : (tagged ? base : Color{1, 1, 1, 1}));
        std::string_view text = run.text;
        while (!text.empty()) {
            const bool space = text.front() == ' ';
            size_t n = 0;
            while (n < text.size() && (text[n] == ' ') == space) ++n;
            token.assign(text.substr(0, n));
            for (char& c : token)
                if (c == '\t') c = ' ';
            text.remove_prefix(n);
            if (space && wrapped && x == 0) continue;  // no leading blanks after a wrap
            if (wrap <= 0) {
                append(token, color);
                continue;
            }
            int w = Measure(face, token);
            if (!space && x > 0 && x + w > wrap) {
                newLine();
                wrapped = true;
            }
            while (!space && w > wrap && token.size() > 1) {
                const int count = Fitting(face, token, wrap);
                // count is in characters; find the byte offset of that many code points.
                size_t bytes = 0;
                for (int c = 0; c < std::max(count, 1) && bytes < token.size(); ++c) {
                    ++bytes;
                    while (bytes < token.size() && (uint8_t(token[bytes]) & 0xC0) == 0x80) ++bytes;
                }
                append(std::string_view(token).substr(0, bytes), color);
                token.erase(0, bytes);
                newLine();
                wrapped = true;
                w = Measure(face, token);
            }
            append(token, color);
            x += w;
        }
        if (run.lineBreak) {
            newLine();
            wrapped = false;
        }
    }
}

// Copies the rendered glyphs (ARGB8888, as SDL_ttf renders them blended) into `canvas` at (x, y),
// clipped to it.
void Place(const SDL_Surface* glyphs, uint32_t* canvas, int width, int height, int x, int y) {
    if (glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    const int x0 = std::max(x, 0), x1 = std::min(x + glyphs->w, width);
    for (int row = std::max(y, 0); row < std::min(y + glyphs->h, height) && x0 < x1; ++row) {
        const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(glyphs->pixels) +
                                                             ptrdiff_t(row - y) * glyphs->pitch) + (x0 - x);
        std::copy_n(from, x1 - x0, canvas + ptrdiff_t(row) * width + x0);
    }
}
}  // namespace

uint64_t TextRaster::Rasterisations() { return g_rasterisations; }

int TextRaster::ChooseSize(float desired, int current) {
    if (!(desired > 0)) return std::max(current, 1);
    if (current > 0 && desired <= current * 1.05f && desired >= current / 1.3f) return current;
    return std::clamp(int(std::lround(desired)), 1, 1024);
}

TextRaster::~TextRaster() { Release(); }

void TextRaster::Release() {
    // Textures die with the renderer that made them; only keep ours while it still stands.
    if (_texture && _generation == Renderer::Generation()) {
        Renderer::Forget(_texture);
        g_spares.Keep({_texture, _textureWidth, _textureHeight});
    }
    _texture = nullptr;
}

bool TextRaster::Update(std::string_view text, const TextStyle& style) {
    Renderer& renderer = Renderer::Main();
    if (!renderer.Ready()) return false;
    const int size = std::clamp(style.pixelSize, 1, 1024);
    const bool same = _generation == Renderer::Generation() && text == _text && style.font == _font &&
                      size == _pixelSize && style.align == _align && style.wrapWidth == _wrapWidth &&
                      style.lineSpacing == _lineSpacing && (!_tagged || style.color == _color);
    if (same) return _valid;
    if (_generation != Renderer::Generation()) Release();
    _text.assign(text);
    _font.assign(style.font);
    _pixelSize = size;
    _color = style.color;
    _align = style.align;
    _wrapWidth = std::max(style.wrapWidth, 0);
    _lineSpacing = style.lineSpacing > 0 ? style.lineSpacing : 1;
    _generation = Renderer::Generation();
    Rasterise();
    return _valid;
}

void TextRaster::Rasterise() {
    _valid = false;
    _width = _height = 0;
    _caret = {};
    Renderer& renderer = Renderer::Main();
    FontCache::Face* const face = renderer.Fonts().Get(
        _font.empty() ? FontCache::DefaultFont : std::string_view(_font), _pixelSize, renderer.FrameCount());
    if (!face) return;
    GlyphShaper* const shaper = face->Shaper();
    Laid& laid = g_laid;
    _tagged = RichText::Parse(_text, laid.runs);
    Layout(*face, _tagged, _color, _wrapWidth, laid);
    std::vector<Line>& lines = laid.lines;
    // Each piece measured once; the shaper draws it later without keeping anything of it, what it
    // declines SDL_ttf renders now, at the width it measures.
    std::vector<Piece>& pieces = laid.pieces;
    pieces.clear();
    for (const Segment& s : laid.segments) {
        if (s.length == 0) continue;
        const std::string_view chars = std::string_view(laid.chars).substr(s.begin, s.length);
        GlyphShaper::Extent extent;
        if (shaper && shaper->Measure(chars, extent)) {
            // A piece without width is one SDL_ttf would not render.
            if (extent.width == 0) continue;
            pieces.push_back({&s, nullptr, extent.width});
        } else {
            if (!face->Ttf()) continue;
            laid.token.assign(chars);
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face->Ttf(), laid.token.c_str(), s.color);
            if (!glyphs) continue;
            pieces.push_back({&s, glyphs, glyphs->w});
        }
        lines[s.line].width += pieces.back().width;
    }
    _lineHeight = std::max(1, int(std::lround(face->LineSkip() * _lineSpacing)));
    int width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    _width = width;
    _height = _lineHeight * int(lines.size() - 1) + face->Height();
    auto lineX = [&](const Line& l) {
        switch (_align) {
            case HAlign::Center: return (width - l.width) / 2;
            case HAlign::Right: return width - l.width;
            default: return 0;
        }
    };
    _caret = {float(lineX(lines.back()) + lines.back().width), float(_lineHeight * int(lines.size() - 1))};
    if (width > 0) {
        ++g_rasterisations;
        // The pieces side by side in a kept buffer, as they are (no blending), then into the
        // texture kept from the text before.
        const size_t count = size_t(width) * _height;
        std::vector<uint32_t> own;
        std::vector<uint32_t>& canvas = count <= KeptCanvasPixels ? g_canvas : own;
        if (canvas.size() < count) canvas.resize(count);
        std::fill_n(canvas.begin(), count, 0u);
        for (Line& l : lines) l.x = lineX(l);
        for (const Piece& p : pieces) {
            Line& line = lines[p.segment->line];
            const int y = int(p.segment->line) * _lineHeight;
            GlyphShaper::Extent drawn;
            if (p.glyphs)
                Place(p.glyphs, canvas.data(), width, _height, line.x, y);
            else
                shaper->Draw(std::string_view(laid.chars).substr(p.segment->begin, p.segment->length), p.segment->color,
                                  canvas.data(), width, _height, line.x, y, drawn);
            line.x += p.width;
        }
        if (Fit(renderer.Sdl(), width, _height)) {
            const SDL_Rect part{0, 0, width, _height};
            SDL_UpdateTexture(_texture, &part, canvas.data(), width * 4);
            _valid = true;
        }
    }
    for (const Piece& p : pieces)
        if (p.glyphs) SDL_FreeSurface(p.glyphs);
}

bool TextRaster::Fit(SDL_Renderer* sdl, int w, int h) {
    if (_texture && Serves(_textureWidth, _textureHeight, w, h)) {
        // The frame before drew another text from it: it must not be taken for the same drawing.
        Renderer::Forget(_texture);
        return true;
    }
    Release();
    if (const SpareTexture spare = g_spares.Take(w, h); spare.texture) {
        Renderer::Forget(spare.texture);
        _texture = spare.texture;
        _textureWidth = spare.width;
        _textureHeight = spare.height;
        return true;
    }
    // In steps of 16, so that the texture of a text gone serves the texts of a size near it.
    const int tw = (w + 15) / 16 * 16, th = (h + 15) / 16 * 16;
    _texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, PixelCompositor::ReadableAccess(sdl), tw, th);
    if (!_texture) return false;
    _textureWidth = tw;
    _textureHeight = th;
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(_texture, SDL_ScaleModeLinear);
    return true;
}

}  // namespace eng
