/*
 * Draws text through a raster cached in the component: Render picks a pixel size from the
 * on-screen line height, refreshes the raster if its inputs changed, then scales it back to local
 * units. Prefab loading fills the same fields, with the two name parsers rejecting unknown anchors
 * and alignments.
 */
#include "engine/render/TextMesh.h"

#include <array>

#include "engine/scene/PrefabReader.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"

namespace eng {

bool ParseTextAnchor(std::string_view text, TextAnchor& out) {
    // The position is cast to TextAnchor, so this order must match the enum's.
    static constexpr std::array<std::string_view, 9> names = {
        "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
        "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) {
            out = TextAnchor(i);
            return true;
        }
    return false;
}

bool ParseHAlign(std::string_view text, HAlign& out) {
    if (text == "Left") out = HAlign::Left;
    else if (text == "Center") out = HAlign::Center;
    else if (text == "Right") out = HAlign::Right;
    else return false;
    return true;
}

void TextMesh::Render(DrawContext& context) {
    // The negated comparisons also reject NaN.
    if (_text.empty() || !(_fontSize > 0) || !(_characterSize > 0)) return;
    const Affine& m = transform().LocalToWorld();
    const float lineHeight = _fontSize * _characterSize / 10.f;
    const float pixelsPerLocal = m.Column(1).Length() * context.GetView().pixelsPerUnit;
    // Passing the current size avoids rasterising again on small zooms: at 20, a desired size from
    // about 15.4 to 21 keeps 20.
    const int size = TextRaster::ChooseSize(lineHeight * pixelsPerLocal, _raster.PixelSize());
    TextStyle style{_font, size, _color, _alignment, 0, 1};
    if (!_raster.Update(_text, style)) return;
    // Uses the size actually rasterised, so the line height holds: with lineHeight 1 and PixelSize
    // 40, 80 pixels span 2 units.
    const float k = lineHeight / float(_raster.PixelSize());
    const Vec2 extent{_raster.Width() * k, _raster.Height() * k};
    const Vec2 min{-extent.x * (int(HorizontalOf(_anchor)) * 0.5f), -extent.y * (1.f - VerticalOf(_anchor))};
    context.DrawTexture(_raster.Texture(), m, min, extent, _raster.DrawColor(_color), _raster.Source());
}

void TextMesh::Deserialize(const PrefabReader& r) {
    r.Read(*this, Field{"text", &TextMesh::_text}, Field{"fontSize", &TextMesh::_fontSize},
           Field{"characterSize", &TextMesh::_characterSize}, Field{"color", &TextMesh::_color},
           Field{"font", &TextMesh::_font});
    if (r.Has("anchor") && !ParseTextAnchor(r.String("anchor"), _anchor))
        r.Fail("anchor", "must be one of UpperLeft ... LowerRight");
    if (r.Has("alignment") && !ParseHAlign(r.String("alignment"), _alignment))
        r.Fail("alignment", "must be \"Left\", \"Center\" or \"Right\"");
    DeserializeSorting(r);
}

}  // namespace eng
