/*
 * Runs per-frame callbacks from one ordered CallbackList and tells the loop whether one of them
 * needs continuous frames. The cadence stored with a callback does not affect Run, which calls
 * both kinds; only KeepLoopAwake tells them apart.
 */
#include "engine/app/FrameUpdates.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace eng {

FrameUpdates& FrameUpdates::Main() {
    static FrameUpdates updates;
    return updates;
}

FrameUpdates::Id FrameUpdates::Add(std::function<void()> callback, int order, Cadence cadence) {
    return _callbacks.Add(Entry{std::move(callback), cadence}, order);
}

Subscription FrameUpdates::Subscribe(std::function<void()> callback, int order, Cadence cadence) {
    return _callbacks.Subscribe(Entry{std::move(callback), cadence}, order);
}

void FrameUpdates::Remove(Id id) noexcept { _callbacks.Remove(id); }

void FrameUpdates::Run() {
    // A callback that calls Run again returns at once instead of starting a nested pass.
    if (_callbacks.Running()) return;
    _callbacks.ForEach([](Entry& entry) {
        // Caught per entry, so a failing callback neither stops the later ones nor loses its
        // registration.
        try {
            entry.callback();
        } catch (const std::exception& ex) {
            log::Error(std::string("frame update failed: ") + ex.what());
        } catch (...) {
            log::Error("frame update failed: unknown exception");
        }
    });
}

void FrameUpdates::Clear() { _callbacks.Clear(); }

size_t FrameUpdates::Count() const { return _callbacks.Count(); }

bool FrameUpdates::KeepLoopAwake() const {
    return _callbacks.CountIf([](const Entry& e) { return e.cadence == Cadence::EveryFrame; }) > 0;
}

}  // namespace eng
