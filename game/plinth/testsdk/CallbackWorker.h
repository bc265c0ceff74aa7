#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace PlinthNS::testsdk {

// The test SDKs' callback thread: posted callbacks run on it, one at a time, in posting order, as
// a vendor SDK's callbacks would arrive from its own thread. The browser build has no threads:
// there the callbacks wait until WaitIdle runs them on its caller's thread, which the SDK does in
// its per-frame step, so they reach the game a frame later as they do from a thread.
class CallbackWorker {
public:
#ifdef __EMSCRIPTEN__
    static constexpr bool Threaded = false;
#else
    static constexpr bool Threaded = true;
#endif

    CallbackWorker();
    ~CallbackWorker();
    CallbackWorker(const CallbackWorker&) = delete;
    CallbackWorker& operator=(const CallbackWorker&) = delete;

    void Post(std::function<void()> callback);
    // Blocks until every callback posted so far has run (without a thread: runs them).
    void WaitIdle();
    // Drops what has not run yet and ends the thread; later posts are dropped.
    void Stop();

private:
    void Run();
    static void Call(const std::function<void()>& callback);

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _queue;
    bool _busy = false;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace PlinthNS::testsdk
