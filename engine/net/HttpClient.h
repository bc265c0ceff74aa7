#pragma once
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/net/HttpBackend.h"
#include "engine/net/HttpMessage.h"
#include "engine/task/Task.h"

namespace eng {

// HTTP for the game. Nothing blocks a frame: the transfers run in the backend (on the desktop a
// thread of its own, see CurlBackend), and Poll(), called once a frame by the main loop, calls the
// completions of those that ended, on the main thread, in the order they were sent. Certificates
// are always checked.
//
// On a fixed-step clock (--fixed-dt) the network keeps to game time, so that a run repeats:
// Settle() waits, up to a bound in real time, for the transfers sent before it, and Poll() then
// delivers every one that has ended; a transfer the bound did not cover goes on and is delivered
// whenever it ends. Its total time-out counts game time, from the frame that sent it.
class HttpClient {
public:
    using RequestId = uint64_t;
    using Completion = std::function<void(const HttpResponse&)>;

    static HttpClient& Main();

    explicit HttpClient(std::unique_ptr<HttpBackend> backend = MakeDefaultHttpBackend());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a transfer; `done` is called from a later Poll() (never from inside Send), unless the
    // transfer is cancelled or `guard` has died by then.
    RequestId Send(HttpRequest request, Completion done, std::optional<Guard> guard = std::nullopt);
    // Resumes the awaiting task from Poll(). With a guard that has died by then, the await throws
    // TaskCancelled. A task destroyed while waiting cancels its transfer.
    Task<HttpResponse> SendAsync(HttpRequest request, std::optional<Guard> guard = std::nullopt);
    // Ends a transfer without calling its completion; an unknown or finished id is ignored.
    void Cancel(RequestId id);
    void Poll();
    // Fixed-step clock only: waits until every transfer sent before now that was not waited for
    // yet has ended, or `bound` has passed. Returns at once when there is none.
    void Settle(std::chrono::milliseconds bound);
    size_t ActiveCount() const { return _transfers.size(); }
    // Whether the real-clock loop must go on stepping frames for the network: an answer is in
    // and not handed over yet, or a transfer is in flight on a backend that cannot wake a
    // sleeping loop when it ends.
    bool KeepsLoopAwake() const { return !_ended.empty() || (!_transfers.empty() && !_backend->WakesLoopOnEnd()); }

    struct Transfer;

private:
    struct Awaiter;
    void TakeEnded();
    void Deliver(Transfer& transfer);

    std::unique_ptr<HttpBackend> _backend;
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> _transfers;
    std::vector<HttpBackend::Ended> _collected;  // reused: what the backend handed over
    std::vector<RequestId> _ended;               // reused: ids whose response is in, to deliver
    RequestId _nextId = 1;
    bool _polling = false;
};

}  // namespace eng
