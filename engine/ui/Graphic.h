#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class DrawContext;
class RectTransform;

// Base of the UI drawings (images, texts). It fills its RectTransform (added when missing) and is
// drawn by its canvas in hierarchy order: later siblings and children on top.
class Graphic : public Component {
public:
    eng::Color Color() const { return _color; }
    void SetColor(eng::Color c) { _color = c; }
    // Whether presses stop at this graphic (see EventSystem).
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }
    // A multiplier set by a button's colour transition.
    eng::Color Tint() const { return _tint; }
    void SetTint(eng::Color t) { _tint = t; }
    // Draws in grey (luminance), as for a choice that cannot be taken.
    bool Greyscale() const { return _greyscale; }
    void SetGreyscale(bool on) { _greyscale = on; }

    RectTransform& Rect();
    // `alpha` is the product of the canvas groups above.
    virtual void Draw(DrawContext& context, float alpha) = 0;

    void Awake() override;

protected:
    explicit Graphic(bool raycastTarget) : _raycastTarget(raycastTarget) {}
    // The colour to draw with: colour x tint, alpha x groups.
    eng::Color Effective(float alpha) const;
    // Reads "color" and "raycastTarget".
    void DeserializeGraphic(const PrefabReader& reader);

private:
    eng::Color _color{};
    eng::Color _tint{};
    bool _raycastTarget;
    bool _greyscale = false;
    RectTransform* _rect = nullptr;
};

}  // namespace eng
