#pragma once
// Drives frames without a window: the test's clock, then the engine's own frame without its window
// (network answers, frame updates, waiting tasks and timers, tweens, UI layout, end of frame).
#include "engine/app/FrameUpdates.h"
#include "engine/core/Time.h"
#include "engine/runner/Engine.h"
#include "engine/task/Scheduler.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"

namespace kernel {

// Every test starts at frame 0 with nothing waiting.
inline void Reset() {
    eng::DestroyDetachedTasks();
    eng::Scheduler::Main().Clear();
    eng::Tweens::Clear();
    eng::FrameUpdates::Main().Clear();
    eng::Time() = eng::FrameTime{};
}

inline void Frame(double seconds = 0.016) {
    eng::Time().Advance(seconds);
    eng::Engine::StepWithoutWindow();
}

inline void Frames(int count, double seconds = 0.016) {
    for (int i = 0; i < count; ++i) Frame(seconds);
}

// Runs frames until `done` holds (at most `limit`); returns how many frames it took.
template <class Done>
int FramesUntil(Done done, double seconds = 0.016, int limit = 10000) {
    int n = 0;
    while (!done() && n < limit) {
        Frame(seconds);
        ++n;
    }
    return n;
}

// A test body that leaves tasks behind still ends cleanly.
struct Fixture {
    Fixture() { Reset(); }
    ~Fixture() { Reset(); }
};

}  // namespace kernel
