/*
 * Shows a value from 0 to 1 as a bar by moving the handle's right anchor, leaving the sizing to
 * the handle's rectangle. Deserialize only stores its values; Awake then finds a missing handle
 * and applies them.
 */
#include "engine/ui/Scrollbar.h"

#include <cmath>

#include "engine/scene/PrefabReader.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Scrollbar::SetSize(float size) {
    _size = std::isnan(size) ? 0.f : Clamp01(size);
    Apply();
}

void Scrollbar::SetHandle(RectTransform* handle) {
    _handle = handle;
    Apply();
}

void Scrollbar::Apply() {
    if (RectTransform* h = _handle.get()) {
        h->SetAnchorMin({0, 0});
        // A size of 0.25 makes the handle a quarter of its parent's width, plus its own SizeDelta.
        h->SetAnchorMax({_size, 1});
    }
}

void Scrollbar::Awake() {
    if (!_handle) {
        GameObject* h = gameObject().FindChild("Sliding Area/Handle");
        if (!h) h = gameObject().FindChild("Handle");
        if (h) _handle = h->GetComponent<RectTransform>();
    }
    Apply();
}

void Scrollbar::Deserialize(const PrefabReader& r) {
    const float size = r.Float("size", _size);
    _size = std::isnan(size) ? 0.f : Clamp01(size);
    r.Read(*this, Field{"handle", &Scrollbar::_handle});
}

}  // namespace eng
