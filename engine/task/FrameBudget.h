#pragma once
#include <chrono>

namespace eng {

// The part of a real-clock frame that work spread over frames (the steps of a load) may still
// use before it waits for the next frame: the loop runs one paced frame per display refresh, and
// a step that costs a fraction of a millisecond need not wait a whole refresh for its turn.
// Closed on the fixed-step clock, so that such a run stays the same frame for frame, and wherever
// no loop opens it (suites that step frames themselves).
class FrameBudget {
public:
    using Clock = std::chrono::steady_clock;

    // The loop, as each real-clock frame begins: work may go on until `end`.
    static void Open(Clock::time_point end) { _end = end; }
    static void Close() { _end = Clock::time_point{}; }
    static bool TimeLeft() { return _end != Clock::time_point{} && Clock::now() < _end; }

private:
    static inline Clock::time_point _end{};
};

}  // namespace eng
