/*
 * Picks each frame's length: a requested zero first, then the fixed step, then measured time.
 */
#include "engine/runner/FrameClock.h"

#include <algorithm>
#include <utility>

namespace eng {

double FrameClock::NextDelta(Clock::time_point now) {
    const double measured = _haveLast ? std::chrono::duration<double>(now - _last).count() : 0.0;
    _last = now;
    _haveLast = true;
    // Taken before the early returns, so an allowance never outlives one frame.
    const double allowance = std::exchange(_sleepAllowance, 0.0);
    if (std::exchange(_zeroNext, false)) return 0.0;
    if (FixedStep()) return _fixedStepMs / 1000.0;
    return std::clamp(measured, 0.0, allowance + MaxRealDeltaSeconds);
}

}  // namespace eng
