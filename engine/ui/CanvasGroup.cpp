/*
 * Holds a group's input flags, counts changes to interactability and answers, by climbing the
 * parents, whether an object may be used.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/PrefabReader.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
uint64_t g_interaction = 1;
}  // namespace

uint64_t CanvasGroup::InteractionVersion() { return g_interaction; }

void CanvasGroup::SetInteractable(bool on) {
    if (on != _interactable) ++g_interaction;
    _interactable = on;
}

void CanvasGroup::Deserialize(const PrefabReader& r) {
    // Counted without comparing, since the flag below is read straight into its field, past
    // SetInteractable.
    ++g_interaction;
    r.Read(*this, Setter{"alpha", &CanvasGroup::_alpha, &CanvasGroup::SetAlpha},
           Field{"interactable", &CanvasGroup::_interactable},
           Field{"blocksRaycasts", &CanvasGroup::_blocksRaycasts});
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    // Starts at the object itself; one enabled, non-interactable group is enough to refuse.
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->Interactable()) return false;
    return true;
}

}  // namespace eng
