#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/task/Task.h"

typedef void CURLM;  // as libcurl declares it

namespace eng {

struct HttpRequest {
    std::string method = "GET";  // "GET", "POST", or another method token
    std::string url;             // http:// or https:// only
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Both time-outs always apply; a value of 0 or less means the default.
    int timeoutMs = 10000;
    int connectTimeoutMs = 5000;
    size_t maxBytes = 256 * 1024;  // a longer answer ends the transfer with "response too large"
};

struct HttpResponse {
    long status = 0;    // the HTTP status; 0 when no answer came
    std::string error;  // empty on success; the transport's error, or "HTTP <status>" for a non-2xx answer
    std::string body;   // the answer's body (also for a non-2xx answer); empty after a transport error
    bool Ok() const { return error.empty(); }
};

// HTTP on libcurl's multi interface. Nothing blocks: Poll(), called once a frame by the main loop,
// moves every transfer along and calls the completions of those that ended, on the main thread.
// Certificates are always checked.
class HttpClient {
public:
    using RequestId = uint64_t;
    using Completion = std::function<void(const HttpResponse&)>;

    static HttpClient& Main();

    HttpClient();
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
    size_t ActiveCount() const { return _transfers.size(); }

    struct Transfer;

private:
    struct Awaiter;
    void Start(Transfer& transfer, HttpRequest& request);

    CURLM* _multi = nullptr;
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> _transfers;
    std::vector<std::pair<RequestId, int>> _ended;  // reused by Poll: finished ids and their curl codes
    RequestId _nextId = 1;
    int _running = 0;
    bool _polling = false;
};

}  // namespace eng
