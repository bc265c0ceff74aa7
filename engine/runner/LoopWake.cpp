#include "engine/runner/LoopWake.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace eng {

namespace {

struct Waker {
    std::mutex lock;
    std::condition_variable woken;
    bool pending = false;
    std::atomic<uint32_t> sdlEvent{0};
};

Waker& W() {
    static Waker waker;
    return waker;
}

}  // namespace

void LoopWake::Wake() {
    Waker& w = W();
    {
        std::lock_guard hold(w.lock);
        w.pending = true;
    }
    w.woken.notify_one();
    if (const uint32_t type = w.sdlEvent.load()) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }
}

bool LoopWake::TakeFrameRequest() { return std::exchange(_requested, false); }

void LoopWake::UseSdlEvent(uint32_t type) { W().sdlEvent = type; }

void LoopWake::SleepUntil(Clock::time_point deadline, bool sdlEvents) {
    Waker& w = W();
    if (!sdlEvents) {
        std::unique_lock hold(w.lock);
        w.woken.wait_until(hold, deadline, [&] { return w.pending; });
        w.pending = false;
        return;
    }
    // SDL waits in whole milliseconds; rounding up never wakes before what is due.
    for (;;) {
        {
            std::lock_guard hold(w.lock);
            if (std::exchange(w.pending, false)) return;
        }
        const double ms = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
        if (ms <= 0) return;
        if (SDL_WaitEventTimeout(nullptr, int(std::ceil(ms)))) return;
    }
}

}  // namespace eng
