/*
 * Turns pointer and keyboard input into calls on selectables and text inputs. Process handles a
 * press, then typed text, then a release, and keeps the pressed control and the focused input in
 * shared state between calls. Raycast finds the topmost graphic under a point, and HandlerOf
 * climbs from it to the control that answers.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Immortal.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextInput.h"

namespace eng {

namespace {
struct Ordered {
    Canvas* canvas;
    bool overlay;
    float cameraDepth;
    int layer, order;
    float distance;
    uint64_t sequence;
};
struct State {
    Ref<Selectable> pressed;
    Ref<TextInput> focused;
    // Scratch list reused by each raycast, so its storage is kept.
    std::vector<Ordered> canvases;
    State() { canvases.reserve(32); }
};
State& S() { return Immortal<State>(); }

// Canvas units, topmost first: the reverse of the order they are drawn in.
void SortTopmostFirst(std::vector<Ordered>& out) {
    out.clear();
    for (Canvas* c : Canvas::All()) {
        if (!c->ActiveAndEnabled() || !c->IsSortingRoot()) continue;
        Camera* cam = c->DrawingCamera();
        if (cam && !cam->ActiveAndEnabled()) continue;
        const float distance = cam ? c->PlaneZ() - cam->transform().Position().z : 0;
        out.push_back(Ordered{c, cam == nullptr, cam ? cam->Depth() : 0, c->SortingLayerIndex(), c->SortingOrder(),
                              distance, c->Sequence()});
    }
    // Each key counts only when those before it are equal: order 5 beats order 2 at whatever
    // distance. On a full tie the canvas created later is on top.
    std::sort(out.begin(), out.end(), [](const Ordered& a, const Ordered& b) {
        if (a.overlay != b.overlay) return a.overlay;
        if (a.cameraDepth != b.cameraDepth) return a.cameraDepth > b.cameraDepth;
        if (a.layer != b.layer) return a.layer > b.layer;
        if (a.order != b.order) return a.order > b.order;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.sequence > b.sequence;
    });
}
}  // namespace

Graphic* EventSystem::Raycast(Vec2 pixel) {
    State& s = S();
    SortTopmostFirst(s.canvases);
    for (const Ordered& o : s.canvases) {
        Graphic* hit = nullptr;
        // Drawing order: the last graphic that contains the point is the topmost.
        o.canvas->ForEachGraphic([&](const Canvas::Entry& e) {
            if (e.blocksRaycasts && e.graphic->RaycastTarget() && e.graphic->Enabled() &&
                e.graphic->Rect().Contains(pixel))
                hit = e.graphic;
        });
        if (hit) return hit;
    }
    return nullptr;
}

Selectable* EventSystem::HandlerOf(Graphic& graphic) {
    for (GameObject* o = &graphic.gameObject(); o; o = o->Parent()) {
        // A disabled selectable is passed over and the climb goes on to its parents.
        for (auto& c : o->Components())
            if (auto* sel = dynamic_cast<Selectable*>(c.get()); sel && sel->Enabled()) return sel;
        // Checked after the components, so a selectable on the root canvas itself can still
        // answer.
        if (o->GetComponent<Canvas>() && o->GetComponent<Canvas>()->IsRoot()) break;
    }
    return nullptr;
}

TextInput* EventSystem::Focused() { return S().focused.get(); }

void EventSystem::Focus(TextInput* input) {
    State& s = S();
    TextInput* old = s.focused.get();
    if (old == input) return;
    // Stored before the notifications, so code they run already sees the new focus.
    s.focused = input;
    if (old) old->SetFocused(false);
    if (input) input->SetFocused(true);
}

void EventSystem::Process() {
    State& s = S();
    const Vec2 at = Input::PointerPosition();
    if (Input::PointerDown()) {
        Graphic* hit = Raycast(at);
        Input::SetPressTakenByUI(hit != nullptr);
        Selectable* handler = hit ? HandlerOf(*hit) : nullptr;
        // A press still held from earlier is let go before the new one replaces it.
        if (Selectable* old = s.pressed.get()) old->OnPointerUp();
        s.pressed = handler;
        if (handler) handler->OnPointerDown();
        // A press on the focused input keeps the focus; one anywhere else, empty space included,
        // drops it.
        if (TextInput* f = s.focused.get(); f && static_cast<Selectable*>(f) != handler) Focus(nullptr);
    }
    // Follows the press, so text typed in the same frame goes to the input that still has focus.
    if (TextInput* f = s.focused.get(); f && !Input::Typed().empty()) f->Edit(Input::Typed());
    if (Input::PointerUp()) {
        Selectable* pressed = s.pressed.get();
        // Cleared before the callbacks, so the press is already over when they run.
        s.pressed = nullptr;
        if (pressed) {
            pressed->OnPointerUp();
            Graphic* hit = Raycast(at);
            // Handlers are compared, not graphics: pressing a button's label and releasing over
            // its icon still clicks.
            if (hit && HandlerOf(*hit) == pressed && pressed->IsInteractable()) pressed->OnPointerClick();
        }
    }
}

void EventSystem::Reset() {
    State& s = S();
    Focus(nullptr);
    // The pressed control is forgotten without a call to OnPointerUp, so no click can follow.
    s.pressed = nullptr;
}

namespace UiSystem {
void Update() {
    // Layout comes first, so selectables update after the rectangles are in place.
    Canvas::LayoutAll();
    Selectable::UpdateAll(Time().unscaledDeltaTime);
}
}  // namespace UiSystem

}  // namespace eng
