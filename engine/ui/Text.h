#pragma once
#include <string>

#include "engine/render/TextRaster.h"
#include "engine/ui/Graphic.h"

namespace eng {

// A UI text laid into its rectangle: font, size in canvas units, colour, alignment, line breaks
// ("\n"), word wrapping at the rectangle's width, and `<color=#RRGGBBAA>…</color>` tags. It is
// rasterised again only when its text, font, size or layout change (and, with colour tags, its
// colour). Does not take presses unless told to.
class Text : public Graphic {
public:
    Text() : Graphic(false) {}

    // (The getter cannot share the class's name.)
    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    const std::string& Font() const { return _font; }
    void SetFont(std::string key) { _font = std::move(key); }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a) { _alignment = a; }
    bool Wrap() const { return _wrap; }
    void SetWrap(bool on) { _wrap = on; }
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float s) { _lineSpacing = s; }

    // A text input shows its caret through its text.
    void SetCaretVisible(bool on) { _caretVisible = on; }
    bool CaretVisible() const { return _caretVisible; }

    void Draw(DrawContext& context, float alpha) override;
    // "text", "font", "fontSize", "alignment" (UpperLeft ... LowerRight), "wrap", "lineSpacing",
    // "color", "raycastTarget".
    void Deserialize(const PrefabReader& reader) override;

    const TextRaster& Raster() const { return _raster; }

private:
    std::string _text;
    std::string _font{"Fonts/DejaVuSans.ttf"};
    float _fontSize = 40;
    TextAnchor _alignment = TextAnchor::MiddleCenter;
    bool _wrap = true;
    float _lineSpacing = 1;
    bool _caretVisible = false;
    TextRaster _raster;
};

}  // namespace eng
