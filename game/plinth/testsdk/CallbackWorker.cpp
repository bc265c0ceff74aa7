/*
 * Runs posted callbacks one by one, on its own thread or, without threads, inside WaitIdle. The
 * mutex guards the queue and both flags; _wake tells the thread of work or of the stop, and _idle
 * tells waiters that nothing is left.
 */
#include "plinth/testsdk/CallbackWorker.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace PlinthNS::testsdk {

CallbackWorker::CallbackWorker() {
    if constexpr (Threaded) _thread = std::thread([this] { Run(); });
}

CallbackWorker::~CallbackWorker() { Stop(); }

void CallbackWorker::Post(std::function<void()> callback) {
    {
        std::lock_guard lock(_mutex);
        if (_stop) return;
        _queue.push_back(std::move(callback));
    }
    _wake.notify_one();
}

void CallbackWorker::WaitIdle() {
    if constexpr (!Threaded) {
        // Callbacks posted by callbacks run too, as the thread would run them before going idle.
        while (!_stop && !_queue.empty()) {
            std::function<void()> callback = std::move(_queue.front());
            _queue.pop_front();
            Call(callback);
        }
        return;
    }
    std::unique_lock lock(_mutex);
    // An empty queue is not enough: the last callback has left it but may still be running, which
    // _busy shows.
    _idle.wait(lock, [this] { return _stop || (_queue.empty() && !_busy); });
}

void CallbackWorker::Stop() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
        _queue.clear();
    }
    _wake.notify_all();
    _idle.notify_all();
    // The check lets Stop run twice, as when the destructor follows an explicit call.
    if (_thread.joinable()) _thread.join();
}

// An exception that left the thread's function would end the program, so standard ones are logged
// and the next callback still runs.
void CallbackWorker::Call(const std::function<void()>& callback) {
    try {
        callback();
    } catch (const std::exception& e) {
        eng::log::Error(std::string("test SDK callback failed: ") + e.what());
    }
}

void CallbackWorker::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        if (_stop) return;
        std::function<void()> callback = std::move(_queue.front());
        _queue.pop_front();
        _busy = true;
        // Unlocked during the call, so that a callback can itself post without a deadlock.
        lock.unlock();
        Call(callback);
        lock.lock();
        _busy = false;
        if (_queue.empty()) _idle.notify_all();
    }
}

}  // namespace PlinthNS::testsdk
