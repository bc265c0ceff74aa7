/*
 * Keeps suspended coroutines and timer callbacks in one list and wakes those that are due on each
 * tick. A co_await on a delay registers the coroutine's handle through WaitAwaiter; Tick later
 * removes the entry and resumes it, and the awaiter then decides whether to go on or throw
 * TaskCancelled. Timers take the same path but end in a callback. Due times are absolute, on the
 * scaled or unscaled clock of Time(), and an id of 0 stands for no entry.
 */
#include "engine/task/Scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/CallbackList.h"
#include "engine/core/Log.h"
#include "engine/task/Task.h"

namespace eng {

namespace {
// Absorbs the rounding of adding the same frame step in different orders.
constexpr double kTimeSlack = 1e-9;
}  // namespace

struct Scheduler::Impl {
    struct Entry {
        std::coroutine_handle<> handle;    // a waiting task, or
        std::function<void()> callback;    // a timer
        double wakeAt = 0;
        uint64_t frame = 0;
        uint64_t addedFrame = 0;
        std::optional<Guard> guard;
        bool scaled = true;
    };

    CallbackList<Entry> entries;

    Impl() { entries.Reserve(256, 64); }

    EntryId Add(Entry entry) {
        entry.addedFrame = Time().frameCount;
        return entries.Add(std::move(entry));
    }

    static bool Due(const Entry& e, const FrameTime& t) {
        // Tested before the guard and the clock, so even a zero delay yields: added in frame 10,
        // it is due in frame 11 at the earliest.
        if (t.frameCount <= e.addedFrame) return false;
        if (e.guard && !e.guard->Alive()) return true;
        if (e.frame > 0) return t.frameCount >= e.frame;
        double now = e.scaled ? t.time : t.unscaledTime;
        return now + kTimeSlack >= e.wakeAt;
    }
};

Scheduler& Scheduler::Main() {
    static Scheduler scheduler;
    return scheduler;
}

Scheduler::Scheduler() : _impl(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;

Scheduler::EntryId Scheduler::AddWait(std::coroutine_handle<> h, double wakeAt, bool scaled, uint64_t frame,
                                      std::optional<Guard> guard) {
    Impl::Entry e;
    e.handle = h;
    e.wakeAt = wakeAt;
    e.scaled = scaled;
    e.frame = frame;
    e.guard = std::move(guard);
    return _impl->Add(std::move(e));
}

// Leaves frame at 0 and the guard empty, so only the chosen clock decides when the timer is due.
Scheduler::EntryId Scheduler::AddTimer(std::function<void()> callback, double wakeAt, bool scaled) {
    Impl::Entry e;
    e.callback = std::move(callback);
    e.wakeAt = wakeAt;
    e.scaled = scaled;
    return _impl->Add(std::move(e));
}

void Scheduler::CancelWait(EntryId id) noexcept {
    if (id != 0) _impl->entries.Remove(id);
}

bool Scheduler::Pending(EntryId id) const noexcept { return id != 0 && _impl->entries.Contains(id); }

size_t Scheduler::Tick() {
    auto& entries = _impl->entries;
    // A callback or task that calls Tick while one is under way gets 0, and the entries are not
    // walked a second time.
    if (entries.Running()) return 0;
    const FrameTime& t = Time();
    size_t fired = 0;
    entries.ForEach([&](EntryId id, Impl::Entry& e) {
        if (!Impl::Due(e, t)) return;
        entries.Remove(id);  // fires once; the entry stays intact until the tick ends
        ++fired;
        if (e.handle) {
            // Runs the task here until it next suspends or ends. A wait it adds meanwhile carries
            // this frame's count, so it cannot be due in this tick.
            e.handle.resume();
            return;
        }
        try {
            e.callback();
        } catch (const std::exception& ex) {
            log::Error(std::string("timer callback failed: ") + ex.what());
        } catch (...) {
            log::Error("timer callback failed: unknown exception");
        }
    });
    return fired;
}

std::optional<double> Scheduler::NextDueIn() const {
    const FrameTime& t = Time();
    std::optional<double> soonest;
    _impl->entries.Peek([&](const Impl::Entry& e) {
        double wait = 0;
        // Frame waits and entries with a dead guard skip this block and keep a wait of 0.
        if (e.frame == 0 && !(e.guard && !e.guard->Alive())) {
            if (!e.scaled)
                wait = e.wakeAt - t.unscaledTime;
            else if (t.timeScale > 0)
                wait = (e.wakeAt - t.time) / double(t.timeScale);
            else
                return;  // game time stands still
        }
        wait = std::max(wait, 0.0);
        if (!soonest || wait < *soonest) soonest = wait;
    });
    return soonest;
}

void Scheduler::Clear() noexcept { _impl->entries.Clear(); }

size_t Scheduler::PendingCount() const { return _impl->entries.Count(); }

// Takes the id and leaves 0 behind, so the moved-from awaiter's destructor cannot cancel a wait
// that now belongs to this one.
WaitAwaiter::WaitAwaiter(WaitAwaiter&& o) noexcept
    : _seconds(o._seconds), _scaled(o._scaled), _nextFrame(o._nextFrame), _goOnInTime(o._goOnInTime),
      _guard(std::move(o._guard)),
      _id(std::exchange(o._id, 0)) {}

WaitAwaiter::~WaitAwaiter() {
    // A task destroyed while suspended here (shutdown, or its owner went away) must not be resumed.
    if (_id) Scheduler::Main().CancelWait(_id);
}

// Returning false continues the coroutine at once, and await_resume then throws for the dead
// guard. The scheduler gets its own copy of the guard, as both sides test it.
bool WaitAwaiter::await_suspend(std::coroutine_handle<> h) {
    if (_guard && !_guard->Alive()) return false;
    const FrameTime& t = Time();
    uint64_t frame = 0;
    double wakeAt = 0;
    if (_nextFrame)
        frame = t.frameCount + 1;
    else
        wakeAt = (_scaled ? t.time : t.unscaledTime) + _seconds;
    _id = Scheduler::Main().AddWait(h, wakeAt, _scaled, frame, _guard);
    return true;
}

void WaitAwaiter::await_resume() {
    // Tick has already removed the entry, so the destructor has nothing left to cancel.
    _id = 0;
    if (_guard && !_guard->Alive()) throw TaskCancelled{};
}

namespace {
// Negative delays count as 0; dividing by 1000.0 keeps the fraction, so 250 gives 0.25.
double Seconds(int ms) { return ms > 0 ? ms / 1000.0 : 0.0; }
}  // namespace

WaitAwaiter Delay(int ms) { return WaitAwaiter(Seconds(ms), true, false, std::nullopt); }
WaitAwaiter Delay(int ms, Guard guard) { return WaitAwaiter(Seconds(ms), true, false, std::move(guard)); }
WaitAwaiter DelayRealtime(int ms) { return WaitAwaiter(Seconds(ms), false, false, std::nullopt); }
WaitAwaiter DelayRealtime(int ms, Guard guard) { return WaitAwaiter(Seconds(ms), false, false, std::move(guard)); }
WaitAwaiter NextFrame() { return WaitAwaiter(0, true, true, std::nullopt); }
WaitAwaiter NextFrame(Guard guard) { return WaitAwaiter(0, true, true, std::move(guard)); }
// The last argument lets await_ready skip the suspension while the frame has time left;
// await_resume still runs then, so a dead guard cancels the task either way.
WaitAwaiter NextFrameIfOutOfTime(Guard guard) { return WaitAwaiter(0, true, true, std::move(guard), true); }

namespace Timer {
// The subscription holds the scheduler's address and the entry id, with two captureless functions
// that cancel the timer or ask whether it is still pending.
Subscription After(int ms, std::function<void()> callback, bool scaled) {
    const FrameTime& t = Time();
    double wakeAt = (scaled ? t.time : t.unscaledTime) + Seconds(ms);
    Scheduler& scheduler = Scheduler::Main();
    return Subscription(
        &scheduler, scheduler.AddTimer(std::move(callback), wakeAt, scaled),
        [](void* s, uint64_t id) noexcept { static_cast<Scheduler*>(s)->CancelWait(id); },
        [](const void* s, uint64_t id) noexcept { return static_cast<const Scheduler*>(s)->Pending(id); });
}
}  // namespace Timer

}  // namespace eng
