#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

// Fades, disables and lets input through a whole UI subtree: Alpha multiplies every graphic
// below; a non-interactable group makes every button below unclickable (presses are still taken);
// a group that does not block raycasts lets presses through its graphics to what lies beneath.
class CanvasGroup : public Component {
public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float a) { _alpha = Clamp01(a); }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on);
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { _blocksRaycasts = on; }

    // "alpha", "interactable", "blocksRaycasts".
    void Deserialize(const PrefabReader& reader) override;

    // Whether every enabled group from `object` up allows interaction.
    static bool AllowsInteraction(const GameObject& object);
    // Changes whenever any group is made interactable or not (enabling one, or adding or moving
    // one, changes GameObject::StructureVersion instead).
    static uint64_t InteractionVersion();

private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
};

}  // namespace eng
