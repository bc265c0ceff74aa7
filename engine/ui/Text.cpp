/*
 * Draws a string as a texture, rasterised at a pixel size chosen for the screen and scaled back to
 * canvas units. Draw does the work in one pass: it picks the size, updates the raster, aligns it
 * in the rectangle, then draws the texture and, if visible, the caret.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/PrefabReader.h"
#include "engine/render/DrawContext.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Text::Draw(DrawContext& context, float alpha) {
    // An empty text still goes on when its caret is to be shown. The negated comparison also stops
    // a font size that is not a number.
    if ((_text.empty() && !_caretVisible) || !(_fontSize > 0)) return;
    RectTransform& rt = Rect();
    const RectTransform::Box r = rt.LocalRect();
    const Affine& m = transform().LocalToWorld();
    const float pixelsPerLocal = m.Column(1).Length() * context.GetView().pixelsPerUnit;
    const int size = TextRaster::ChooseSize(_fontSize * pixelsPerLocal, _raster.PixelSize());
    const float width = r.max.x - r.min.x;
    // A rectangle with no width (not laid out, or collapsed) does not wrap at every letter.
    const int wrap = _wrap && width >= 1 ? std::max(1, int(width * size / _fontSize)) : 0;
    // The tint stays out of the style and is multiplied in at drawing time, so a button's fade
    // does not change what is rasterised.
    const eng::Color colour = Greyscale() ? Color().Grey() : Color();
    const TextStyle style{_font, size, colour, HorizontalOf(_alignment), wrap, _lineSpacing};
    const bool ready = _raster.Update(_text, style);
    if (_raster.PixelSize() <= 0) return;
    // Raster pixels to canvas units: a font size of 40 rasterised at 80 gives 0.5, so a raster 100
    // pixels wide covers 50 units.
    const float k = _fontSize / float(_raster.PixelSize());
    const Vec2 extent{_raster.Width() * k, _raster.Height() * k};
    const Vec2 centre = r.Center();
    Vec2 min;
    switch (HorizontalOf(_alignment)) {
        case HAlign::Left: min.x = r.min.x; break;
        case HAlign::Center: min.x = centre.x - extent.x * 0.5f; break;
        case HAlign::Right: min.x = r.max.x - extent.x; break;
    }
    const float v = VerticalOf(_alignment);
    // Canvas y points up, so top alignment (0) measures down from max.y and bottom alignment (1)
    // starts at min.y.
    min.y = v == 0 ? r.max.y - extent.y : (v == 1 ? r.min.y : centre.y - extent.y * 0.5f);
    const eng::Color tint = Tint();
    const eng::Color base = _raster.DrawColor(colour);
    const eng::Color c{base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a * alpha};
    if (ready) context.DrawTexture(_raster.Texture(), m, min, extent, c, _raster.Source());
    if (_caretVisible) {
        const Vec2 at = _raster.CaretPixel();
        const float h = _raster.LineHeight() * k;
        // The caret is at least two screen pixels wide. At font size 40 it is 2.8 units, but at
        // half a pixel per unit the minimum of 4 units wins.
        const float w = std::max(_fontSize * 0.07f, 2.f / std::max(pixelsPerLocal, 1e-3f));
        // The caret's place counts downwards from the raster's top, hence the subtraction from the
        // upper edge.
        const float x = min.x + at.x * k, bottom = min.y + extent.y - at.y * k - h;
        const eng::Color caret = Effective(alpha);
        // The offset is passed as a pivot: with w 2 and x 10 the pivot is -5, which puts the left
        // edge at 10.
        context.DrawSprite(Sprite::Of(Shape::Rect), m, {w, h}, caret, {-x / w, -bottom / h});
    }
}

void Text::Deserialize(const PrefabReader& r) {
    r.Read(*this, Field{"text", &Text::_text}, Field{"font", &Text::_font}, Field{"fontSize", &Text::_fontSize},
           Field{"wrap", &Text::_wrap}, Field{"lineSpacing", &Text::_lineSpacing});
    if (r.Has("alignment") && !ParseTextAnchor(r.String("alignment"), _alignment))
        r.Fail("alignment", "must be one of UpperLeft ... LowerRight");
    DeserializeGraphic(r);
}

}  // namespace eng
