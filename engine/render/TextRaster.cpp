#include "engine/render/TextRaster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/RichText.h"

namespace eng {

namespace {
uint64_t g_rasterisations = 0;

struct Segment {
    std::string text;
    SDL_Color color;
};
struct Line {
    std::vector<Segment> segments;
    int width = 0;
};

SDL_Color ToSdl(Color c) {
    auto ch = [](float v) { return Uint8(std::lround(Clamp01(v) * 255.f)); };
    return SDL_Color{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

int Measure(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Lays runs into lines, wrapping at spaces when `wrap` > 0 (a word longer than a line is split
// where it stops fitting).
std::vector<Line> Layout(TTF_Font* font, const std::vector<RichText::Run>& runs, bool tagged, Color base, int wrap) {
    std::vector<Line> lines(1);
    int x = 0;
    bool wrapped = false;
    auto newLine = [&] {
        lines.emplace_back();
        x = 0;
    };
    auto append = [&](std::string_view piece, SDL_Color color) {
        Line& line = lines.back();
        if (!line.segments.empty()) {
            SDL_Color last = line.segments.back().color;
            if (last.r == color.r && last.g == color.g && last.b == color.b && last.a == color.a) {
                line.segments.back().text.append(piece);
                return;
            }
        }
        line.segments.push_back(Segment{std::string(piece), color});
    };
    for (const RichText::Run& run : runs) {
        const SDL_Color color = ToSdl(run.color ? *run.color : (tagged ? base : Color{1, 1, 1, 1}));
        std::string_view text = run.text;
        while (!text.empty()) {
            const bool space = text.front() == ' ';
            size_t n = 0;
            while (n < text.size() && (text[n] == ' ') == space) ++n;
            std::string token(text.substr(0, n));
            for (char& c : token)
                if (c == '\t') c = ' ';
            text.remove_prefix(n);
            if (space && wrapped && x == 0) continue;  // no leading blanks after a wrap
            int w = Measure(font, token);
            if (wrap > 0 && !space && x > 0 && x + w > wrap) {
                newLine();
                wrapped = true;
            }
            while (wrap > 0 && !space && w > wrap && token.size() > 1) {
                int extent = 0, count = 0;
                TTF_MeasureUTF8(font, token.c_str(), wrap, &extent, &count);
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
                w = Measure(font, token);
            }
            append(token, color);
            x += w;
        }
        if (run.lineBreak) {
            newLine();
            wrapped = false;
        }
    }
    for (Line& line : lines) {
        line.width = 0;
        for (Segment& s : line.segments) line.width += Measure(font, s.text);
    }
    return lines;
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
    // Textures die with the renderer that made them; only free ours while it still stands.
    if (_texture && _generation == Renderer::Generation()) {
        Renderer::Forget(_texture);
        SDL_DestroyTexture(_texture);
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
    Release();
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
    TTF_Font* font = renderer.Fonts().Get(_font.empty() ? FontCache::DefaultFont : std::string_view(_font), _pixelSize,
                                          renderer.FrameCount());
    if (!font) return;
    std::vector<RichText::Run> runs;
    _tagged = RichText::Parse(_text, runs);
    const std::vector<Line> lines = Layout(font, runs, _tagged, _color, _wrapWidth);
    _lineHeight = std::max(1, int(std::lround(TTF_FontLineSkip(font) * _lineSpacing)));
    int width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    _width = width;
    _height = _lineHeight * int(lines.size() - 1) + TTF_FontHeight(font);
    auto lineX = [&](const Line& l) {
        switch (_align) {
            case HAlign::Center: return (width - l.width) / 2;
            case HAlign::Right: return width - l.width;
            default: return 0;
        }
    };
    _caret = {float(lineX(lines.back()) + lines.back().width), float(_lineHeight * int(lines.size() - 1))};
    if (width == 0) return;
    ++g_rasterisations;
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, _height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) return;
    SDL_FillRect(canvas, nullptr, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        int x = lineX(lines[i]);
        for (const Segment& s : lines[i].segments) {
            if (s.text.empty()) continue;
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, s.text.c_str(), s.color);
            if (!glyphs) continue;
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
            SDL_Rect at{x, int(i) * _lineHeight, glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, canvas, &at);
            x += glyphs->w;
            SDL_FreeSurface(glyphs);
        }
    }
    _texture = SDL_CreateTextureFromSurface(renderer.Sdl(), canvas);
    SDL_FreeSurface(canvas);
    if (!_texture) return;
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(_texture, SDL_ScaleModeLinear);
    _valid = true;
}

}  // namespace eng
