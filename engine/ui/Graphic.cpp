/*
 * Supplies what the UI drawings share: finding or adding their rectangle, mixing the draw colour
 * and reading the common prefab fields.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/PrefabReader.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Graphic::Awake() { Rect(); }

RectTransform& Graphic::Rect() {
    // The lookup runs once and its pointer is kept; Awake calls this just to make the rectangle
    // exist.
    if (!_rect) {
        _rect = gameObject().GetComponent<RectTransform>();
        if (!_rect) _rect = &gameObject().AddComponent<RectTransform>();
    }
    return *_rect;
}

eng::Color Graphic::Effective(float alpha) const {
    return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b, _color.a * _tint.a * alpha};
}

void Graphic::DeserializeGraphic(const PrefabReader& r) {
    r.Read(*this, Field{"color", &Graphic::_color}, Field{"raycastTarget", &Graphic::_raycastTarget});
}

}  // namespace eng
