#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

namespace eng {

// How the rest of the program tells the real-clock loop, which sleeps while nothing is due (see
// Engine), that a frame is wanted before its next timer, tween or input event.
class LoopWake {
public:
    using Clock = std::chrono::steady_clock;

    // Main thread: what this frame did leaves work for the next one (a queue not yet drained,
    // particles still moving), so the next frame follows at the display's pace.
    static void RequestFrame() { _requested = true; }
    // Main thread, from a per-frame callback that acts when a time comes (a cool-down, a load
    // that takes a while, a countdown): its next step is due `seconds` of unscaled time after
    // this frame's time, so a sleeping loop runs a frame then instead of at its next wake. It
    // holds for the frame it is said in: a callback still waiting says it again in every frame
    // it runs. The soonest of a frame's counts.
    static void DueIn(double seconds);
    // Any thread: something was handed to the main thread (a callback queued by another thread);
    // a sleeping loop wakes and runs a frame now.
    static void Wake();

    // The loop's side. Whether a frame was requested since the last call.
    static bool TakeFrameRequest();
    // The soonest DueIn said in the current frame, in unscaled seconds from its time (never
    // negative); none when nothing was said. Clears it.
    static std::optional<double> TakeDue();
    // Sleeps until `deadline` or a Wake(); with SDL events (a window) also until one arrives,
    // leaving it queued for the frame.
    static void SleepUntil(Clock::time_point deadline, bool sdlEvents);
    // While an SDL event type is set (a registered one, 0 for none), Wake() also pushes an event
    // of that type, which is what ends a sleep in SDL's own event wait.
    static void UseSdlEvent(uint32_t type);

private:
    static inline bool _requested = false;
    static inline uint64_t _dueFrame = 0;  // 1 + the frame count DueIn was last said in; 0: never
    static inline double _dueAt = 0;       // unscaled time of the soonest said in that frame
};

}  // namespace eng
