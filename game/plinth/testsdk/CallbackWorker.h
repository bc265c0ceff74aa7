#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace PlinthNS::testsdk {

// The test SDKs' callback thread: posted callbacks run on it, one at a time, in posting order, as
// a vendor SDK's callbacks would arrive from its own thread.
class CallbackWorker {
public:
    CallbackWorker();
    ~CallbackWorker();
    CallbackWorker(const CallbackWorker&) = delete;
    CallbackWorker& operator=(const CallbackWorker&) = delete;

    void Post(std::function<void()> callback);
    // Blocks until every callback posted so far has run.
    void WaitIdle();
    // Drops what has not run yet and ends the thread; later posts are dropped.
    void Stop();

private:
    void Run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _queue;
    bool _busy = false;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace PlinthNS::testsdk
