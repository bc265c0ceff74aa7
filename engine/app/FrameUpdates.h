#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/CallbackList.h"
#include "engine/core/Subscription.h"

namespace eng {

// Per-frame callbacks run by the main loop in ascending `order` (ties: registration order).
// Adding or removing during a run is safe; an added callback first runs in the next frame.
class FrameUpdates {
public:
    // Whether a callback needs frames of its own. The real-clock loop sleeps while nothing is due
    // (see Engine); a callback that moves something every frame (a spinner, particles) keeps it
    // at the display's pace, while one that only reacts to what happens in a frame (input, a
    // queue filled by tasks, a value changed by another part) runs in whatever frames run anyway.
    enum class Cadence { EveryFrame, WhenAwake };

    // Room for the game's busiest moment (a level-up's fireworks beside the board's own updates),
    // so that updates coming and going with the effects do not grow the lists mid-animation.
    FrameUpdates() { _callbacks.Reserve(64, 32); }

    static FrameUpdates& Main();
    using Id = uint64_t;
    Id Add(std::function<void()> callback, int order = 0, Cadence cadence = Cadence::EveryFrame);
    // The callback runs every frame while the returned subscription lives.
    Subscription Subscribe(std::function<void()> callback, int order = 0, Cadence cadence = Cadence::EveryFrame);
    void Remove(Id id) noexcept;
    void Run();
    void Clear();
    size_t Count() const;
    // True while a callback of the EveryFrame cadence is registered.
    bool KeepLoopAwake() const;

private:
    struct Entry {
        std::function<void()> callback;
        Cadence cadence;
    };
    CallbackList<Entry> _callbacks;
};

}  // namespace eng
