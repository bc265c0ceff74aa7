#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace eng {

class RectTransform;

// A scroll bar used as a fill bar: the handle spans the left Size (0..1) of its area, by anchors.
// The handle is the child "Sliding Area/Handle" (or "Handle") unless set.
class Scrollbar : public Component {
public:
    float Size() const { return _size; }
    // Clamped to 0..1; not-a-number counts as 0.
    void SetSize(float size);
    RectTransform* Handle() const { return _handle.get(); }
    void SetHandle(RectTransform* handle);

    void Awake() override;
    // "size", "handle" (reference to an object with a RectTransform).
    void Deserialize(const PrefabReader& reader) override;

private:
    void Apply();
    float _size = 1;
    Ref<RectTransform> _handle;
};

}  // namespace eng
