#include "engine/runner/LoopWake.h"

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "engine/core/Time.h"

namespace eng {

namespace {

// Headless, the loop sleeps in poll() on a pipe: Wake() writes a byte (from any thread), and a
// signal (Ctrl-C, a kill, which SDL turns into a quit) cuts the poll short, so it is seen at once.
struct Waker {
    int pipe[2] = {-1, -1};
    std::atomic<uint32_t> sdlEvent{0};
    std::atomic<bool> pending{false};
    Waker() {
        if (pipe2(pipe, O_NONBLOCK | O_CLOEXEC) != 0) pipe[0] = pipe[1] = -1;
    }
};

Waker& W() {
    static Waker waker;
    return waker;
}

void Drain(int fd) {
    char bytes[64];
    while (fd >= 0 && read(fd, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

void LoopWake::Wake() {
    Waker& w = W();
    w.pending = true;
    if (w.pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = write(w.pipe[1], &byte, 1);  // a full pipe wakes all the same
    }
    if (const uint32_t type = w.sdlEvent.load()) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }
}

void LoopWake::DueIn(double seconds) {
    const FrameTime& t = Time();
    const double at = t.unscaledTime + (seconds > 0 ? seconds : 0);
    // Said in an earlier frame, an old value has been superseded (or was never taken, on the
    // fixed step): only this frame's count.
    if (_dueFrame != t.frameCount + 1 || at < _dueAt) _dueAt = at;
    _dueFrame = t.frameCount + 1;
}

std::optional<double> LoopWake::TakeDue() {
    const FrameTime& t = Time();
    if (_dueFrame != t.frameCount + 1) return std::nullopt;
    _dueFrame = 0;
    return std::max(_dueAt - t.unscaledTime, 0.0);
}

bool LoopWake::TakeFrameRequest() { return std::exchange(_requested, false); }

void LoopWake::UseSdlEvent(uint32_t type) { W().sdlEvent = type; }

void LoopWake::SleepUntil(Clock::time_point deadline, bool sdlEvents) {
    Waker& w = W();
    // Both waits take whole milliseconds; rounding up never wakes before what is due.
    const auto left = [&] {
        const double ms = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
        return ms <= 0 ? 0 : int(std::ceil(ms));
    };
    if (!sdlEvents) {
        if (int ms = left(); ms > 0 && !w.pending) {
            pollfd fd{w.pipe[0], POLLIN, 0};
            poll(&fd, w.pipe[0] >= 0 ? 1 : 0, ms);
        }
        Drain(w.pipe[0]);
        w.pending = false;
        return;
    }
    for (int ms = left(); ms > 0 && !w.pending; ms = left())
        if (SDL_WaitEventTimeout(nullptr, ms)) break;
    Drain(w.pipe[0]);
    w.pending = false;
}

}  // namespace eng
