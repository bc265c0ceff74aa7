#pragma once
#include <chrono>

namespace eng {

// Decides how far each frame moves the game clock. With a fixed step every frame is exactly that
// long and nothing depends on the wall clock; otherwise a frame lasts as long as it really took,
// capped so that a stall (a debugger, a slow disk) does not make every tween jump to its end.
class FrameClock {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double MaxRealDeltaSeconds = 0.25;

    explicit FrameClock(double fixedStepMs = 0) : _fixedStepMs(fixedStepMs) {}

    bool FixedStep() const { return _fixedStepMs > 0; }
    // The length of the frame that starts now, in seconds (unscaled). In real time the first frame
    // lasts zero (there is nothing to measure from); with a fixed step it lasts the step, so N
    // frames are exactly N steps.
    double NextDelta(Clock::time_point now = Clock::now());
    // The time spent away (in the background) does not count: the next frame lasts zero, on
    // either clock.
    void Restart() { _zeroNext = true; }
    // The loop is about to sleep on purpose for up to `seconds` (nothing is due before): the next
    // frame may last that long plus the stall cap, so that game time keeps up with the wall clock.
    void AllowSleep(double seconds) { _sleepAllowance = seconds > 0 ? seconds : 0; }

private:
    double _fixedStepMs;
    Clock::time_point _last{};
    bool _haveLast = false;
    bool _zeroNext = false;
    double _sleepAllowance = 0;
};

}  // namespace eng
