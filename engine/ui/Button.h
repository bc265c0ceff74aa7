#pragma once
#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"

namespace eng {

// A clickable control: a press and a release over it (see EventSystem) runs its listeners in the
// order they were added, when it is enabled and interactable.
class Button : public Selectable {
public:
    using Listener = std::function<void()>;

    void AddListener(Listener listener);
    void RemoveAllListeners();
    size_t ListenerCount() const { return _listeners.size(); }

    // Clicks as the pointer would: runs the listeners when the button can be clicked now; false
    // otherwise. A listener that throws is logged and the others still run.
    bool Click();
    void OnPointerClick() override { Click(); }

    void Deserialize(const PrefabReader& reader) override { DeserializeSelectable(reader); }

private:
    std::vector<Listener> _listeners;
};

}  // namespace eng
