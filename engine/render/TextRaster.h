#pragma once
#include <SDL_rect.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

enum class HAlign : uint8_t { Left, Center, Right };

// Where a text block sits in its box (and, for world text, which point of the block is at the
// object's origin).
enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
inline HAlign HorizontalOf(TextAnchor a) { return HAlign(int(a) % 3); }
// 0 top, 0.5 middle, 1 bottom.
inline float VerticalOf(TextAnchor a) { return (int(a) / 3) * 0.5f; }

struct TextStyle {
    std::string_view font;
    int pixelSize = 16;
    Color color{};
    HAlign align = HAlign::Left;
    int wrapWidth = 0;  // pixels; 0 = no wrapping
    float lineSpacing = 1;
};

// A text rasterised into one texture, rasterised again (into the same texture where it fits) when
// the text or its style changes. Without colour tags it is rasterised white and tinted when drawn,
// so a colour change (a fade, a tween) does not rasterise again.
class TextRaster {
public:
    TextRaster() = default;
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // Rasterises again only when something differs from the last call. False when there is
    // nothing to draw (empty text, no renderer, no font).
    bool Update(std::string_view text, const TextStyle& style);
    SDL_Texture* Texture() const { return _texture; }
    // The part of the texture the text lies in (its top-left Width() x Height()): the texture is
    // kept for the texts after it, and may be larger.
    SDL_Point Source() const { return {_width, _height}; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    int PixelSize() const { return _pixelSize; }
    int LineHeight() const { return _lineHeight; }
    // The colour to draw the texture with.
    Color DrawColor(Color base) const { return _tagged ? Color{1, 1, 1, 1} : base; }
    // The end of the last line, in pixels from the block's top left (x, top of the line).
    Vec2 CaretPixel() const { return _caret; }

    // The pixel size to rasterise at for a text wanted at `desired` pixels, given the size of the
    // raster held now: a raster a little too large is kept (drawn slightly smaller), so scale
    // animations do not rasterise every frame; one too small is redone, since enlarging blurs.
    static int ChooseSize(float desired, int current);

    // Rasterisations since start, across every text (tests and benchmarks watch it).
    static uint64_t Rasterisations();

private:
    void Release();
    void Rasterise();
    // Keeps or makes a texture that holds w x h pixels.
    bool Fit(SDL_Renderer* sdl, int w, int h);

    std::string _text;
    std::string _font;
    int _pixelSize = 0;
    Color _color{};
    HAlign _align = HAlign::Left;
    int _wrapWidth = 0;
    float _lineSpacing = 1;
    uint64_t _generation = 0;
    bool _tagged = false;
    bool _valid = false;

    SDL_Texture* _texture = nullptr;
    int _width = 0, _height = 0, _lineHeight = 0;
    int _textureWidth = 0, _textureHeight = 0;
    Vec2 _caret{};
};

}  // namespace eng
