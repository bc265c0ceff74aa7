/*
 * Runs the engine's main loop by hand, one kernel::Frame at a time, and checks the frame in which
 * waits, timers and tweens end. Coroutines and callbacks write Time().frameCount into locals of
 * the test, and the expectations compare it with numbers worked out from the frame length, 16 ms
 * unless a delta is passed in. Those locals must outlive whatever still points at them. Tests that
 * loop over cases call kernel::Reset first, so that each case counts its frames from 0.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Log.h"
#include "engine/runner/FrameClock.h"
#include "engine/task/Scheduler.h"
#include "kernel_loop.h"

using namespace eng;

namespace {

class SchedulerTest : public ::testing::Test {
    kernel::Fixture _kernel;
};

// Writes the frame only after the wait, so a target still at 0 means the task has not resumed. The
// pointer must stay valid until then.
Task<> WakeAfter(int ms, bool realtime, uint64_t* wokeAt) {
    if (realtime)
        co_await DelayRealtime(ms);
    else
        co_await Delay(ms);
    *wokeAt = Time().frameCount;
}

struct DelayCase {
    const char* name;
    bool realtime;
    float timeScale;
    int ms;
    uint64_t frame;  // frame count at which the task resumes, 16 ms a frame
};

TEST_F(SchedulerTest, DelaysWakeOnTheirOwnClock) {
    // A wait ends in the first frame whose clock has reached it, equality included: 48 ms is
    // exactly 3 × 16. At half speed a frame adds 8 ms, so 100 ms needs 13 frames (12 × 8 = 96, 13
    // × 8 = 104).
    const DelayCase cases[] = {
        {"scaled 100 ms", false, 1.0f, 100, 7},      // 6 × 16 = 96 < 100 <= 112
        {"scaled exact multiple", false, 1.0f, 48, 3},
        {"scaled at half speed", false, 0.5f, 100, 13},
        {"realtime ignores the scale", true, 0.5f, 100, 7},
        {"realtime with a stopped clock", true, 0.0f, 32, 2},
        {"zero still yields a frame", false, 1.0f, 0, 1},
    };
    for (const auto& c : cases) {
        kernel::Reset();
        Time().timeScale = c.timeScale;
        uint64_t wokeAt = 0;
        WakeAfter(c.ms, c.realtime, &wokeAt).Forget();
        // More frames than the largest expected value, 13, so a wait that ends a little late shows
        // its real frame.
        kernel::Frames(20);
        EXPECT_EQ(wokeAt, c.frame) << c.name;
    }
}

// The frame count goes on while scaled time stands still: 50 frames add nothing to the wait, then
// one frame at normal speed adds 16 ms, enough for the 10 ms, in frame 51.
TEST_F(SchedulerTest, StoppedScaledClockHoldsGameDelays) {
    Time().timeScale = 0;
    uint64_t wokeAt = 0;
    WakeAfter(10, false, &wokeAt).Forget();
    kernel::Frames(50);
    EXPECT_EQ(wokeAt, 0u);
    Time().timeScale = 1;
    kernel::Frame();
    EXPECT_EQ(wokeAt, 51u);
}

TEST_F(SchedulerTest, ShortWaitsNeverResumeInTheFrameTheyWereAskedIn) {
    // Asked for from a frame update, i.e. before the scheduler's tick of that same frame.
    enum class Wait { NextFrame, Delay0, Realtime0 };
    // The lambda captures nothing and takes its data as parameters, because captures live in the
    // lambda object while parameters are kept in the coroutine's own frame across a suspension.
    auto task = [](Wait kind, std::vector<uint64_t>* out) -> Task<> {
        for (int i = 0; i < 2; ++i) {
            if (kind == Wait::NextFrame) co_await NextFrame();
            if (kind == Wait::Delay0) co_await Delay(0);
            if (kind == Wait::Realtime0) co_await DelayRealtime(0);
            out->push_back(Time().frameCount);
        }
    };
    for (Wait kind : {Wait::NextFrame, Wait::Delay0, Wait::Realtime0}) {
        kernel::Reset();
        std::vector<uint64_t> resumed;
        bool started = false;
        // The first wait is asked for in frame 1 before the tick, the second from inside the tick
        // of frame 2. Neither may end in its own frame, which gives 2 and 3. The flag is needed
        // because the update runs again in later frames.
        FrameUpdates::Main().Add([&] {
            if (!started) task(kind, &resumed).Forget();
            started = true;
        });
        kernel::Frames(4);
        EXPECT_EQ(resumed, (std::vector<uint64_t>{2, 3})) << int(kind);
    }
}

TEST_F(SchedulerTest, TimerFiresOnceAndDisposalCancels) {
    int fired = 0, cancelled = 0, dropped = 0;
    // The Subscription owns the timer: `gone` is destroyed at the end of its block, before any
    // frame has run, and that must cancel it just as Dispose() does.
    Subscription keep = Timer::After(50, [&] { ++fired; });
    Subscription cancel = Timer::After(50, [&] { ++cancelled; });
    { Subscription gone = Timer::After(50, [&] { ++dropped; }); }
    EXPECT_TRUE(keep.Active());
    cancel.Dispose();
    EXPECT_FALSE(cancel.Active());
    kernel::Frames(3);
    EXPECT_EQ(fired, 0) << "48 ms < 50 ms";
    // The fourth frame brings the clock to 64 ms, the first value past 50.
    kernel::Frame();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(keep.Active());
    kernel::Frames(10);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(dropped, 0);
    keep.Dispose();  // after the fire: harmless
}

TEST_F(SchedulerTest, TimerCancelledByAnEarlierFireInTheSameTickDoesNotFire) {
    std::vector<int> order;
    // Declared before `first` so that its callback can refer to it, and filled in before the frame
    // runs.
    Subscription second;
    Subscription first = Timer::After(10, [&] {
        order.push_back(1);
        second.Dispose();
    });
    second = Timer::After(10, [&] { order.push_back(2); });
    // All three are due in the same tick (16 >= 10) and fire in the order they were started. The
    // third shows that disposing of a neighbour in mid-tick does not make the pass skip a timer.
    Subscription third = Timer::After(10, [&] { order.push_back(3); });
    kernel::Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST_F(SchedulerTest, TimerStartedInsideAFireWaitsForALaterTick) {
    std::vector<uint64_t> frames;
    // Kept outside the callback, since a Subscription local to it would cancel the new timer on
    // return. With a delay of 0 that timer is due at once, yet it must wait for frame 2; otherwise
    // a timer that restarts itself could keep one tick going for ever.
    Subscription inner;
    Subscription outer = Timer::After(0, [&] {
        frames.push_back(Time().frameCount);
        inner = Timer::After(0, [&] { frames.push_back(Time().frameCount); });
    });
    kernel::Frames(3);
    EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2}));
}

TEST_F(SchedulerTest, UnscaledTimerIgnoresTheTimeScale) {
    Time().timeScale = 0;
    int scaled = 0, unscaled = 0;
    Subscription a = Timer::After(20, [&] { ++scaled; });
    // The last argument, false, puts the timer on the unscaled clock, where 20 ms are over in the
    // second frame (32 ms).
    Subscription b = Timer::After(20, [&] { ++unscaled; }, false);
    kernel::Frames(5);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
}

TEST_F(SchedulerTest, ThrowingTimerIsLoggedAndTheOthersStillFire) {
    log::Capture capture;
    int fired = 0;
    // Started before the good timer so that the throw comes first and would stop the other if it
    // escaped the tick.
    Subscription bad = Timer::After(0, [] { throw std::runtime_error("timer broke"); });
    Subscription good = Timer::After(0, [&] { ++fired; });
    kernel::Frame();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(capture.Contains("timer broke", log::Level::Error));
}

TEST_F(SchedulerTest, ClearDropsWaitsAndTimersWithoutRunningThem) {
    uint64_t wokeAt = 0;
    int fired = 0;
    WakeAfter(10, false, &wokeAt).Forget();
    Subscription timer = Timer::After(10, [&] { ++fired; });
    Scheduler::Main().Clear();
    // The count covers both the coroutine's wait and the timer, so 0 shows that both are gone.
    EXPECT_EQ(Scheduler::Main().PendingCount(), 0u);
    EXPECT_FALSE(timer.Active());
    kernel::Frames(5);
    EXPECT_EQ(wokeAt, 0u);
    EXPECT_EQ(fired, 0);
}

// The main loop's two clocks feed the same waits, timers and tweens: a fixed step ignores how long
// frames really take, real time follows it (the first frame lasting zero, a stall capped).
struct ClockCase {
    const char* name;
    double fixedStepMs;  // 0: real time
    std::chrono::milliseconds wallPerFrame;
    uint64_t frame;  // the frame in which a 100 ms delay, timer and tween all end
};

TEST_F(SchedulerTest, WaitsTimersAndTweensRunOnTheActiveClock) {
    using namespace std::chrono_literals;
    const ClockCase cases[] = {
        {"fixed step on a slow machine", 16, 1000ms, 7},  // 6 × 16 = 96 < 100 <= 112
        {"fixed step on a fast machine", 16, 0ms, 7},
        {"real time, 10 ms frames", 0, 10ms, 11},  // frame k is at (k - 1) × 10 ms
        {"real time, 40 ms frames", 0, 40ms, 4},
        {"real time, a stall is capped", 0, 5000ms, 2},  // 250 ms, not 5 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kernel::Reset();
        FrameClock clock(c.fixedStepMs);
        // Wall time is simulated: it is read once and then moved by hand, so no case really
        // sleeps.
        auto wall = FrameClock::Clock::now();
        uint64_t delayAt = 0, realtimeAt = 0, timerAt = 0, tweenAt = 0;
        WakeAfter(100, false, &delayAt).Forget();
        WakeAfter(100, true, &realtimeAt).Forget();
        Subscription timer = Timer::After(100, [&] { timerAt = Time().frameCount; });
        Lifetime target;
        float value = 0;
        // The tween's length is in seconds, so 0.1f matches the 100 ms of the waits and the timer.
        // `target` guards it and has to live through the frame loop.
        Tweens::To(target.GetGuard(), [&] { return value; }, [&](float v) { value = v; }, 1, 0.1f)
            .OnComplete([&] { tweenAt = Time().frameCount; });
        for (int frame = 0; frame < 20; ++frame) {
            wall += c.wallPerFrame;
            kernel::Frame(clock.NextDelta(wall));
        }
        EXPECT_EQ(delayAt, c.frame);
        EXPECT_EQ(realtimeAt, c.frame);
        EXPECT_EQ(timerAt, c.frame);
        EXPECT_EQ(tweenAt, c.frame);
    }
}

}  // namespace

namespace {

// Notes the frame before each wait and once more at the end, so a task that runs through leaves
// steps + 1 entries.
Task<> StepsOfALoad(int steps, Guard guard, std::vector<uint64_t>* frames) {
    for (int i = 0; i < steps; ++i) {
        frames->push_back(Time().frameCount);
        co_await NextFrameIfOutOfTime(guard);
    }
    frames->push_back(Time().frameCount);
}

TEST_F(SchedulerTest, LoadStepsGoOnInTheFrameWhileItHasTimeAndOtherwiseWaitAFrame) {
    struct Case {
        const char* name;
        bool budget;                    // the frame's budget has time left
        std::vector<uint64_t> frames;   // where each of four steps ran
    };
    const Case cases[] = {
        {"time left", true, {1, 1, 1, 1}},
        {"out of time", false, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kernel::Reset();
        Lifetime owner;
        std::vector<uint64_t> frames;
        // Moves to frame 1, the frame in which the task is then started.
        kernel::Frame();
        // A deadline an hour away leaves time on any machine. Closing the budget right after the
        // start is enough, because with time left the whole task runs inside Forget(). Without an
        // open budget each step waits a frame.
        if (c.budget) FrameBudget::Open(FrameBudget::Clock::now() + std::chrono::hours(1));
        StepsOfALoad(3, owner.GetGuard(), &frames).Forget();
        FrameBudget::Close();
        kernel::Frames(4);
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(SchedulerTest, ALoadStepWhoseOwnerDiedEndsTheTaskEvenWithTimeLeft) {
    std::vector<uint64_t> frames;
    std::optional<Lifetime> owner(std::in_place);
    Guard guard = owner->GetGuard();
    // The owner dies before the task starts, while the guard lives on. The first entry is written
    // in frame 0, then the first wait sees the dead guard and ends the task; a wait that looked
    // only at the budget would give four entries.
    owner.reset();
    FrameBudget::Open(FrameBudget::Clock::now() + std::chrono::hours(1));
    StepsOfALoad(3, guard, &frames).Forget();
    FrameBudget::Close();
    kernel::Frames(2);
    EXPECT_EQ(frames, (std::vector<uint64_t>{0})) << "went on into a dead owner";
}

}  // namespace
