#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Renderable.h"
#include "engine/render/TextRaster.h"

namespace eng {

// Text in the world. A line is FontSize x CharacterSize / 10 world units high (before the
// object's scale), and the Anchor point of the text block sits at the object's origin.
class TextMesh : public Renderable {
public:
    const std::string& Text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    float CharacterSize() const { return _characterSize; }
    void SetCharacterSize(float size) { _characterSize = size; }
    eng::Color Color() const { return _color; }
    void SetColor(eng::Color c) { _color = c; }
    const std::string& Font() const { return _font; }
    void SetFont(std::string key) { _font = std::move(key); }
    TextAnchor Anchor() const { return _anchor; }
    void SetAnchor(TextAnchor a) { _anchor = a; }
    HAlign Alignment() const { return _alignment; }
    void SetAlignment(HAlign a) { _alignment = a; }

    void Render(DrawContext& context) override;
    // "text", "fontSize", "characterSize", "color", "font", "anchor" (e.g. "MiddleCenter"),
    // "alignment" ("Left" | "Center" | "Right"), "sortingLayer", "sortingOrder".
    void Deserialize(const PrefabReader& reader) override;

    const TextRaster& Raster() const { return _raster; }

private:
    std::string _text;
    float _fontSize = 10;
    float _characterSize = 1;
    eng::Color _color{};
    std::string _font{"Fonts/DejaVuSans.ttf"};
    TextAnchor _anchor = TextAnchor::MiddleCenter;
    HAlign _alignment = HAlign::Center;
    TextRaster _raster;
};

// Prefab names of anchors and alignments; false when the text names none.
bool ParseTextAnchor(std::string_view text, TextAnchor& out);
bool ParseHAlign(std::string_view text, HAlign& out);

}  // namespace eng
