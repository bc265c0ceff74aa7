/*
 * Keeps a list of the existing controls and fades each active one's target graphic towards the
 * colour of its state. The constructor and destructor maintain the list; UpdateAll walks it,
 * running UpdateTint and then Tick. IsInteractable chooses between the disabled colour and the
 * others.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/runner/LoopWake.h"
#include "engine/scene/PrefabReader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Immortal.h"
#include "engine/ui/CanvasGroup.h"

namespace eng {

namespace {
std::vector<Selectable*>& Registry() { return Immortal<std::vector<Selectable*>>(); }
}  // namespace

Selectable::Selectable() { Registry().push_back(this); }

Selectable::~Selectable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Selectable::Awake() {
    if (!_target) _target = gameObject().GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    // The control's own state is checked afresh on each call; only the canvas groups' answer is
    // cached, until either version changes.
    if (!_interactable || !ActiveAndEnabled()) return false;
    const uint64_t structure = GameObject::StructureVersion(), interaction = CanvasGroup::InteractionVersion();
    if (structure != _groupsStructure || interaction != _groupsInteraction) {
        _groupsAllow = CanvasGroup::AllowsInteraction(gameObject());
        _groupsStructure = structure;
        _groupsInteraction = interaction;
    }
    return _groupsAllow;
}

void Selectable::UpdateTint(float dt) {
    Graphic* g = _target.get();
    if (!g) return;
    const Color goal = !IsInteractable() ? _disabled : (_pressed ? _pressedColor : _normal);
    // The first update jumps straight to the goal, so a control does not fade in from white. A
    // zero duration also lands here, which keeps it out of the division below.
    if (!_tinted || _fade <= 0) {
        _current = goal;
        _tinted = true;
    } else if (!(_current == goal)) {
        const float step = std::clamp(dt / _fade, 0.f, 1.f);
        auto toward = [step](float from, float to) {
            // Each channel moves by a fixed step. With dt 0.02 and a fade of 0.1 the step is 0.2,
            // so going from 1 to 0.5 passes 0.8 and 0.6 and then lands exactly on 0.5.
            const float d = to - from;
            return std::fabs(d) <= step ? to : from + (d > 0 ? step : -step);
        };
        _current = {toward(_current.r, goal.r), toward(_current.g, goal.g), toward(_current.b, goal.b),
                    toward(_current.a, goal.a)};
        // The fade moves by frame time: it needs the frames until it is there.
        if (!(_current == goal)) LoopWake::RequestFrame();
    }
    g->SetTint(_current);
}

void Selectable::UpdateAll(float unscaledDelta) {
    auto& all = Registry();
    for (size_t i = 0; i < all.size(); ++i) {
        Selectable* s = all[i];
        // A disabled component on an active object still gets its tint, so that it can show the
        // disabled colour; only its Tick is skipped.
        if (!s->Attached() || !s->gameObject().ActiveInHierarchy()) continue;
        s->UpdateTint(unscaledDelta);
        if (s->ActiveAndEnabled()) s->Tick();
    }
}

void Selectable::DeserializeSelectable(const PrefabReader& r) {
    r.Read(*this, Field{"interactable", &Selectable::_interactable}, Field{"targetGraphic", &Selectable::_target},
           Field{"normalColor", &Selectable::_normal}, Field{"pressedColor", &Selectable::_pressedColor},
           Field{"disabledColor", &Selectable::_disabled}, Field{"fadeDuration", &Selectable::_fade});
}

}  // namespace eng
