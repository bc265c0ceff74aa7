#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"

namespace eng {

// Base of the UI controls that take clicks (buttons, text inputs). It tints its target graphic
// (the graphic on its own object unless set) by state: normal, pressed, and disabled whenever it
// cannot be clicked (component disabled, not interactable, or a canvas group above forbids it),
// fading between them over FadeDuration seconds of unscaled time.
class Selectable : public Component {
public:
    Selectable();
    ~Selectable() override;

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    // Whether a click would be taken now.
    bool IsInteractable() const;

    Graphic* TargetGraphic() const { return _target.get(); }
    void SetTargetGraphic(Graphic* g) { _target = g; }
    Color NormalColor() const { return _normal; }
    void SetNormalColor(Color c) { _normal = c; }
    Color PressedColor() const { return _pressedColor; }
    void SetPressedColor(Color c) { _pressedColor = c; }
    Color DisabledColor() const { return _disabled; }
    void SetDisabledColor(Color c) { _disabled = c; }
    float FadeDuration() const { return _fade; }
    void SetFadeDuration(float s) { _fade = s; }

    // Pointer events from the EventSystem.
    void OnPointerDown() { _pressed = true; }
    void OnPointerUp() { _pressed = false; }
    virtual void OnPointerClick() = 0;

    // The tint step of the main loop's UI update, for every control.
    static void UpdateAll(float unscaledDelta);

    void Awake() override;

protected:
    // Per-frame work of a control besides its tint.
    virtual void Tick() {}
    // "interactable", "targetGraphic" (reference to an object with a graphic), "normalColor",
    // "pressedColor", "disabledColor", "fadeDuration".
    void DeserializeSelectable(const PrefabReader& reader);

private:
    void UpdateTint(float dt);

    bool _interactable = true;
    bool _pressed = false;
    // What the canvas groups above said, as of a structure and a group version: asked every frame
    // for the tint, while groups seldom change.
    mutable uint64_t _groupsStructure = 0, _groupsInteraction = 0;
    mutable bool _groupsAllow = true;
    Ref<Graphic> _target;
    Color _normal{1, 1, 1, 1};
    Color _pressedColor = Color::RGBA8(200, 200, 200, 255);
    Color _disabled = Color::RGBA8(200, 200, 200, 128);
    float _fade = 0.1f;
    Color _current{1, 1, 1, 1};
    bool _tinted = false;
};

}  // namespace eng
