#include "engine/ui/Button.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace eng {

void Button::AddListener(Listener listener) {
    if (listener) _listeners.push_back(std::move(listener));
}

void Button::RemoveAllListeners() { _listeners.clear(); }

bool Button::Click() {
    if (!IsInteractable()) return false;
    // A listener may add or remove listeners, or destroy the button: run a copy.
    const std::vector<Listener> listeners = _listeners;
    for (const Listener& l : listeners) {
        try {
            l();
        } catch (const std::exception& e) {
            log::Error("click on \"" + gameObject().Name() + "\": " + e.what());
        }
    }
    return true;
}

}  // namespace eng
