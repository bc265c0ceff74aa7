/*
 * Lists the existing units in creation order and finds an object's unit by walking up its parents.
 */
#include "engine/render/RenderUnit.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Immortal.h"

namespace eng {

namespace {
std::vector<RenderUnit*>& Registry() { return Immortal<std::vector<RenderUnit*>>(); }
}  // namespace

RenderUnit::RenderUnit() { Registry().push_back(this); }

RenderUnit::~RenderUnit() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// This is the live vector: creating or destroying a unit while looping over it invalidates the
// loop's iterators.
const std::vector<RenderUnit*>& RenderUnit::All() { return Registry(); }

RenderUnit* RenderUnit::Above(GameObject& object) {
    for (GameObject* o = &object; o; o = o->Parent())
        if (auto* unit = o->GetComponent<RenderUnit>()) return unit;
    return nullptr;
}

}  // namespace eng
