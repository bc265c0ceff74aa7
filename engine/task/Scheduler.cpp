#include "engine/task/Scheduler.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/task/Task.h"

namespace eng {

namespace {
// Absorbs the rounding of adding the same frame step in different orders.
constexpr double kTimeSlack = 1e-9;
}  // namespace

struct Scheduler::Impl {
    struct Entry {
        EntryId id = 0;
        std::coroutine_handle<> handle;    // a waiting task, or
        std::function<void()> callback;    // a timer
        double wakeAt = 0;
        uint64_t frame = 0;
        uint64_t addedFrame = 0;
        std::optional<Guard> guard;
        bool scaled = true;
        bool dead = false;
    };

    // Both lists stay sorted by id: ids only grow and `added` is appended after `entries`.
    std::vector<Entry> entries;
    std::vector<Entry> added;  // entries made while ticking wait here until the tick ends
    EntryId next = 1;
    bool ticking = false;

    Impl() {
        entries.reserve(256);
        added.reserve(64);
    }

    EntryId Add(Entry entry) {
        entry.id = next++;
        entry.addedFrame = Time().frameCount;
        (ticking ? added : entries).push_back(std::move(entry));
        return next - 1;
    }

    static Entry* FindIn(std::vector<Entry>& list, EntryId id) {
        auto it = std::lower_bound(list.begin(), list.end(), id,
                                   [](const Entry& e, EntryId value) { return e.id < value; });
        return it != list.end() && it->id == id ? &*it : nullptr;
    }
    Entry* Find(EntryId id) {
        if (Entry* e = FindIn(entries, id)) return e;
        return FindIn(added, id);
    }

    static bool Due(const Entry& e, const FrameTime& t) {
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

Scheduler::EntryId Scheduler::AddTimer(std::function<void()> callback, double wakeAt, bool scaled) {
    Impl::Entry e;
    e.callback = std::move(callback);
    e.wakeAt = wakeAt;
    e.scaled = scaled;
    return _impl->Add(std::move(e));
}

void Scheduler::CancelWait(EntryId id) noexcept {
    if (id == 0) return;
    Impl::Entry* e = _impl->Find(id);
    if (!e || e->dead) return;
    // The callback dies after the lists are consistent again: its captures may cancel other timers.
    std::function<void()> doomed = std::move(e->callback);
    e->dead = true;
    e->handle = {};
    // Outside a tick `added` is empty; inside one, the entry is swept when the tick ends.
    if (!_impl->ticking) std::erase_if(_impl->entries, [id](const Impl::Entry& x) { return x.id == id; });
}

bool Scheduler::Pending(EntryId id) const noexcept {
    Impl::Entry* e = _impl->Find(id);
    return e && !e->dead;
}

void Scheduler::Tick() {
    Impl& s = *_impl;
    if (s.ticking) return;
    s.ticking = true;
    const FrameTime& t = Time();
    // `entries` does not grow during the loop (new entries go to `added`), so indices stay valid;
    // an entry cancelled by an earlier resumption or timer is only marked and is skipped here.
    for (size_t i = 0; i < s.entries.size(); ++i) {
        Impl::Entry& e = s.entries[i];
        if (e.dead || !Impl::Due(e, t)) continue;
        e.dead = true;
        if (e.handle) {
            std::coroutine_handle<> h = std::exchange(e.handle, {});
            h.resume();
        } else {
            std::function<void()> callback = std::move(e.callback);
            try {
                callback();
            } catch (const std::exception& ex) {
                log::Error(std::string("timer callback failed: ") + ex.what());
            } catch (...) {
                log::Error("timer callback failed: unknown exception");
            }
        }
    }
    std::erase_if(s.entries, [](const Impl::Entry& e) { return e.dead; });
    for (auto& e : s.added)
        if (!e.dead) s.entries.push_back(std::move(e));
    s.added.clear();
    s.ticking = false;
}

void Scheduler::Clear() noexcept {
    Impl& s = *_impl;
    // Destroyed outside the lists: a dying callback may reach back into the scheduler.
    std::vector<std::function<void()>> doomed;
    for (auto* list : {&s.entries, &s.added})
        for (auto& e : *list)
            if (e.callback) doomed.push_back(std::move(e.callback));
    if (s.ticking) {
        for (auto& e : s.entries) {
            e.dead = true;
            e.handle = {};
        }
    } else {
        s.entries.clear();
    }
    s.added.clear();
}

size_t Scheduler::PendingCount() const {
    size_t n = 0;
    for (auto* list : {&_impl->entries, &_impl->added})
        for (auto& e : *list) n += e.dead ? 0 : 1;
    return n;
}

WaitAwaiter::WaitAwaiter(WaitAwaiter&& o) noexcept
    : _seconds(o._seconds), _scaled(o._scaled), _nextFrame(o._nextFrame), _guard(std::move(o._guard)),
      _id(std::exchange(o._id, 0)) {}

WaitAwaiter::~WaitAwaiter() {
    // A task destroyed while suspended here (shutdown, or its owner went away) must not be resumed.
    if (_id) Scheduler::Main().CancelWait(_id);
}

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
    _id = 0;
    if (_guard && !_guard->Alive()) throw TaskCancelled{};
}

namespace {
double Seconds(int ms) { return ms > 0 ? ms / 1000.0 : 0.0; }
}  // namespace

WaitAwaiter Delay(int ms) { return WaitAwaiter(Seconds(ms), true, false, std::nullopt); }
WaitAwaiter Delay(int ms, Guard guard) { return WaitAwaiter(Seconds(ms), true, false, std::move(guard)); }
WaitAwaiter DelayRealtime(int ms) { return WaitAwaiter(Seconds(ms), false, false, std::nullopt); }
WaitAwaiter DelayRealtime(int ms, Guard guard) { return WaitAwaiter(Seconds(ms), false, false, std::move(guard)); }
WaitAwaiter NextFrame() { return WaitAwaiter(0, true, true, std::nullopt); }
WaitAwaiter NextFrame(Guard guard) { return WaitAwaiter(0, true, true, std::move(guard)); }

Subscription& Subscription::operator=(Subscription&& o) noexcept {
    if (this != &o) {
        Dispose();
        _id = std::exchange(o._id, 0);
    }
    return *this;
}

void Subscription::Dispose() noexcept {
    if (_id) Scheduler::Main().CancelWait(std::exchange(_id, 0));
}

bool Subscription::Active() const { return _id && Scheduler::Main().Pending(_id); }

namespace Timer {
Subscription After(int ms, std::function<void()> callback, bool scaled) {
    const FrameTime& t = Time();
    double wakeAt = (scaled ? t.time : t.unscaledTime) + Seconds(ms);
    return Subscription(Scheduler::Main().AddTimer(std::move(callback), wakeAt, scaled));
}
}  // namespace Timer

}  // namespace eng
