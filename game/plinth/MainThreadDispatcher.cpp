/*
 * Carries callables from any thread to the main loop through one shared record, a lock and a
 * pointer to the active dispatcher. Awake claims that pointer and subscribes Drain; the static
 * calls append to the dispatcher's queue under the lock and wake the loop. OnDestroy gives the
 * pointer up and discards what has not started.
 */
#include "plinth/MainThreadDispatcher.h"

#include <mutex>
#include <utility>

#include "engine/runner/LoopWake.h"
#include "engine/scene/Immortal.h"
#include "engine/task/Scheduler.h"

namespace PlinthNS {

namespace {

struct Shared {
    std::mutex lock;
    MainThreadDispatcher* instance = nullptr;
};

// SDK threads may still call back while the program ends.
Shared& S() { return eng::Immortal<Shared>(); }

eng::Task<> RunNow(std::function<void()> action) {
    action();
    co_return;
}

// The parameters are taken by value so that the coroutine frame owns them: the queued closure they
// come from is destroyed by Drain before the awaited frame arrives.
eng::Task<> AfterOneFrame(eng::Guard dispatcher, eng::Guard guard, std::function<void()> action) {
    co_await eng::NextFrame(dispatcher);
    if (guard.Alive()) action();
}

}  // namespace

void MainThreadDispatcher::EnqueueSequence(Sequence sequence) {
    Shared& s = S();
    {
        std::lock_guard lock(s.lock);
        if (!s.instance) return;
        s.instance->_queue.push_back(std::move(sequence));
    }
    eng::LoopWake::Wake();
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    EnqueueSequence([action = std::move(action)] { return RunNow(action); });
}

void MainThreadDispatcher::RunNextFrame(eng::Guard guard, std::function<void()> action) {
    Shared& s = S();
    std::lock_guard lock(s.lock);
    if (!s.instance) return;
    // Taken under the lock, so OnDestroy cannot withdraw the instance between the check and this
    // use.
    eng::Guard dispatcher = s.instance->GetGuard();
    s.instance->_queue.push_back([dispatcher, guard = std::move(guard), action = std::move(action)] {
        return AfterOneFrame(dispatcher, guard, action);
    });
    eng::LoopWake::Wake();
}

bool MainThreadDispatcher::Exists() {
    Shared& s = S();
    std::lock_guard lock(s.lock);
    return s.instance != nullptr;
}

void MainThreadDispatcher::Awake() {
    {
        Shared& s = S();
        std::lock_guard lock(s.lock);
        // One per run: a second one (a second kit object) stays idle.
        if (s.instance) return;
        s.instance = this;
    }
    // What other threads queue wakes the loop (see EnqueueSequence).
    _update = eng::FrameUpdates::Main().Subscribe([this] { Drain(); }, 0, eng::FrameUpdates::Cadence::WhenAwake);
}

void MainThreadDispatcher::OnDestroy() {
    {
        Shared& s = S();
        std::lock_guard lock(s.lock);
        // An idle second dispatcher ends here and leaves the active one and its queue alone.
        if (s.instance != this) return;
        s.instance = nullptr;
        _queue.clear();
    }
    _update.Dispose();
}

void MainThreadDispatcher::Drain() {
    {
        std::lock_guard lock(S().lock);
        // `_draining` is empty here, so the queue restarts empty. An entry that enqueues more work
        // adds to `_queue`, not to the vector being walked, and that work waits for the next
        // Drain.
        _draining.swap(_queue);
    }
    for (Sequence& sequence : _draining) sequence().Forget();
    _draining.clear();
}

size_t MainThreadDispatcher::Pending() const {
    std::lock_guard lock(S().lock);
    return _queue.size();
}

}  // namespace PlinthNS
