/*
 * Passes a component's transform lookup and enabled changes on to its owning object, which decides
 * when OnEnable or OnDisable is due.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"

namespace eng {

Transform& Component::transform() const { return _owner->transform(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_owner) _owner->SyncComponent(*this);
}

bool Component::ActiveAndEnabled() const { return _enabled && _owner && _owner->ActiveInHierarchy(); }

}  // namespace eng
