#include "engine/runner/LoopWake.h"

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <utility>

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
