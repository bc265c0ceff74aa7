/*
 * Tracks for each named store whether its last save worked, and tells listeners when the answer
 * for all of them together flips. Saved and Failed both go through Set, which logs a store's own
 * change first and then compares the whole before and after it.
 */
#include "engine/store/SaveState.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

SaveState& SaveState::Main() {
    static SaveState main;
    return main;
}

void SaveState::Saved(std::string_view store) { Set(store, true, {}); }

void SaveState::Failed(std::string_view store, std::string_view why) { Set(store, false, why); }

bool SaveState::Saving() const {
    // True with no stores at all, so the state starts as saving.
    return std::all_of(_stores.begin(), _stores.end(), [](const Store& s) { return s.saving; });
}

void SaveState::Set(std::string_view store, bool saving, std::string_view why) {
    auto it = std::find_if(_stores.begin(), _stores.end(), [&](const Store& s) { return s.name == store; });
    if (it == _stores.end()) {
        if (saving) {
            // A store that has always saved needs no line and changes nothing.
            _stores.push_back({std::string(store), true});
            return;
        }
        // Entered as saving, so that this first failure counts as a change and is logged.
        it = _stores.insert(_stores.end(), {std::string(store), true});
    }
    if (it->saving == saving) return;
    const bool before = Saving();
    it->saving = saving;
    if (saving)
        log::Info(std::string(store) + ": saving again");
    else
        log::Error(std::string(store) + ": cannot save, play goes on in memory until it can: " + std::string(why));
    const bool after = Saving();
    // With one store already failing, a second failure is logged but leaves the whole at false, so
    // no listener is called.
    if (before == after) return;
    // A listener may forget itself or others while it is called.
    const auto listeners = _listeners;
    // Walks the copy, since a listener may alter _listeners, and skips owners forgotten meanwhile.
    for (const auto& [owner, listener] : listeners)
        if (std::any_of(_listeners.begin(), _listeners.end(), [o = owner](const auto& l) { return l.first == o; }))
            listener(after);
}

void SaveState::Listen(const void* owner, Listener listener) {
    Forget(owner);
    _listeners.emplace_back(owner, std::move(listener));
}

void SaveState::Forget(const void* owner) {
    std::erase_if(_listeners, [owner](const auto& l) { return l.first == owner; });
}

void SaveState::Reset() {
    _stores.clear();
    _listeners.clear();
}

}  // namespace eng
