#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Lifetime.h"
#include "engine/core/Subscription.h"
#include "engine/core/Time.h"
#include "engine/task/FrameBudget.h"

namespace eng {

// Resumes waiting tasks and fires timers. The main loop calls Tick() once per frame, after the
// frame-update callbacks. Waits are measured on the active clock (Time()): scaled game time for
// Delay, unscaled time for DelayRealtime (the "system timer").
class Scheduler {
public:
    static Scheduler& Main();

    using EntryId = uint64_t;
    // `wakeAt` in seconds on the chosen clock; `frame` > 0 wakes on that frame count instead. A wait
    // never wakes in the frame it was added in. With a guard, the wait wakes early, at the next
    // tick, once the guard has died (the awaiter then throws TaskCancelled).
    EntryId AddWait(std::coroutine_handle<> h, double wakeAt, bool scaled, uint64_t frame,
                    std::optional<Guard> guard = std::nullopt);
    EntryId AddTimer(std::function<void()> callback, double wakeAt, bool scaled);
    // Cancels a wait or a timer; unknown or finished ids are ignored.
    void CancelWait(EntryId id) noexcept;
    bool Pending(EntryId id) const noexcept;

    // Returns how many waits woke and timers fired.
    size_t Tick();
    // Unscaled seconds from the current frame's time until the first wait or timer is due (0 for
    // one that waits for a frame, or whose guard has died); none when nothing is pending, or only
    // scaled entries while game time stands still.
    std::optional<double> NextDueIn() const;
    // Drops every pending wait and timer without resuming or firing them (application end).
    void Clear() noexcept;
    size_t PendingCount() const;

    struct Impl;
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

private:
    std::unique_ptr<Impl> _impl;
};

// Awaiter shared by the delays: suspends, is resumed by the scheduler, and throws TaskCancelled on
// resumption when its guard has died meanwhile. Its destructor cancels a wait that never woke.
class WaitAwaiter {
public:
    WaitAwaiter(double seconds, bool scaled, bool nextFrame, std::optional<Guard> guard, bool goOnInTime = false)
        : _seconds(seconds), _scaled(scaled), _nextFrame(nextFrame), _goOnInTime(goOnInTime), _guard(std::move(guard)) {}
    WaitAwaiter(const WaitAwaiter&) = delete;
    WaitAwaiter(WaitAwaiter&& o) noexcept;
    ~WaitAwaiter();
    bool await_ready() const noexcept { return _goOnInTime && FrameBudget::TimeLeft(); }
    // Does not suspend when the guard is already dead, so the cancellation is immediate.
    bool await_suspend(std::coroutine_handle<> h);
    void await_resume();

private:
    double _seconds;
    bool _scaled;
    bool _nextFrame;
    bool _goOnInTime;
    std::optional<Guard> _guard;
    Scheduler::EntryId _id = 0;
};

// Waits `ms` milliseconds of scaled game time on the frame loop (0 still yields to the next frame).
WaitAwaiter Delay(int ms);
WaitAwaiter Delay(int ms, Guard guard);
// Waits on unscaled time (the system-timer delay), still resumed on the main thread.
WaitAwaiter DelayRealtime(int ms);
WaitAwaiter DelayRealtime(int ms, Guard guard);
WaitAwaiter NextFrame();
WaitAwaiter NextFrame(Guard guard);
// Between the steps of work spread over frames: goes on at once while the frame has time left
// (FrameBudget), otherwise waits for the next frame like NextFrame(guard).
WaitAwaiter NextFrameIfOutOfTime(Guard guard);

// One-shot timers fired on the main thread by Scheduler::Tick, on scaled or unscaled time. An
// exception thrown by the callback is logged as an error line.
namespace Timer {
// Keep the subscription: dropping it cancels the timer.
Subscription After(int ms, std::function<void()> callback, bool scaled = true);
}

}  // namespace eng
