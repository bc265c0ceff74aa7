#include "engine/net/HttpClient.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

namespace {

constexpr int kDefaultTimeoutMs = 10000;
// On a fixed-step clock the time-outs count game time; the backend keeps only this real-time
// limit, so that a transfer the game has forgotten still ends some day.
constexpr int kRealTimeLimitMs = 10 * 60 * 1000;

bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

// A header value may not end the header line early: that would let text inject headers.
bool IsHeaderValue(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string Refusal(const HttpRequest& request) {
    if (!IsToken(request.method) ||
        !std::all_of(request.method.begin(), request.method.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return "bad method \"" + request.method + "\"";
    if (request.url.empty()) return "no address";
    for (const auto& [name, value] : request.headers) {
        if (!IsToken(name)) return "bad header name \"" + name + "\"";
        if (!IsHeaderValue(value)) return "bad value of header \"" + name + "\"";
    }
    return {};
}

}  // namespace

struct HttpClient::Transfer {
    RequestId id = 0;
    Completion done;
    std::optional<Guard> guard;
    HttpResponse response;
    bool ended = false;    // `response` is in, waiting for Poll
    bool settled = false;  // Settle has waited for it once
    double deadlineMs = -1;  // game time at which it times out; below 0 when the backend times it
};

struct HttpClient::Awaiter {
    HttpClient& client;
    HttpRequest request;
    std::optional<Guard> guard;
    RequestId id = 0;
    HttpResponse response;

    Awaiter(HttpClient& c, HttpRequest r, std::optional<Guard> g)
        : client(c), request(std::move(r)), guard(std::move(g)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    // A task destroyed while it waits takes its transfer with it.
    ~Awaiter() {
        if (id) client.Cancel(id);
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        // mutable: resume() is not const in every standard library.
        id = client.Send(std::move(request), [this, h](const HttpResponse& r) mutable {
            id = 0;
            response = r;
            h.resume();
        });
    }
    HttpResponse await_resume() {
        if (guard && !guard->Alive()) throw TaskCancelled{};
        return std::move(response);
    }
};

HttpClient& HttpClient::Main() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient(std::unique_ptr<HttpBackend> backend) : _backend(std::move(backend)) {
    _collected.reserve(16);
    _ended.reserve(16);
}

HttpClient::~HttpClient() {
    for (auto& [id, transfer] : _transfers)
        if (!transfer->ended) _backend->Cancel(id);
    _transfers.clear();
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Completion done, std::optional<Guard> guard) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = _nextId++;
    transfer->done = std::move(done);
    transfer->guard = std::move(guard);
    RequestId id = transfer->id;
    if (std::string refused = Refusal(request); !refused.empty()) {
        // A request that never started still ends through Poll, like every other.
        transfer->response.error = std::move(refused);
        transfer->ended = true;
        _ended.push_back(id);
        _transfers.emplace(id, std::move(transfer));
        return id;
    }
    if (Time().FixedStep()) {
        int timeout = request.timeoutMs > 0 ? request.timeoutMs : kDefaultTimeoutMs;
        transfer->deadlineMs = Time().UnscaledTimeMs() + timeout;
        request.timeoutMs = kRealTimeLimitMs;
        request.connectTimeoutMs = kRealTimeLimitMs;
    }
    _transfers.emplace(id, std::move(transfer));
    _backend->Start(id, std::move(request));
    return id;
}

Task<HttpResponse> HttpClient::SendAsync(HttpRequest request, std::optional<Guard> guard) {
    co_return co_await Awaiter(*this, std::move(request), std::move(guard));
}

void HttpClient::Cancel(RequestId id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    if (!it->second->ended) _backend->Cancel(id);
    _transfers.erase(it);
}

void HttpClient::TakeEnded() {
    _backend->Collect(_collected);
    for (auto& ended : _collected) {
        auto it = _transfers.find(ended.id);
        if (it == _transfers.end() || it->second->ended) continue;  // cancelled meanwhile
        it->second->response = std::move(ended.response);
        it->second->ended = true;
        _ended.push_back(ended.id);
    }
    _collected.clear();
}

void HttpClient::Settle(std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        TakeEnded();
        bool waiting = std::any_of(_transfers.begin(), _transfers.end(),
                                   [](const auto& entry) { return !entry.second->ended && !entry.second->settled; });
        if (!waiting) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !_backend->WaitForEnd(left)) break;
    }
    for (auto& [id, transfer] : _transfers) transfer->settled = true;
}

void HttpClient::Poll() {
    if (_polling) return;
    _polling = true;
    TakeEnded();
    if (Time().FixedStep()) {
        const double now = Time().UnscaledTimeMs();
        for (auto& [id, t] : _transfers) {
            if (t->ended || t->deadlineMs < 0 || now < t->deadlineMs) continue;
            _backend->Cancel(id);
            t->response = HttpResponse{};
            t->response.error = "Timeout was reached (game time)";
            t->response.timedOut = true;
            t->ended = true;
            _ended.push_back(id);
        }
    }
    // In the order they were sent, whatever order the network ended them in.
    std::sort(_ended.begin(), _ended.end());
    // Completions may send or cancel; what they add waits for the next Poll.
    size_t count = _ended.size();
    for (size_t i = 0; i < count; ++i) {
        auto it = _transfers.find(_ended[i]);
        if (it == _transfers.end()) continue;  // cancelled by an earlier completion
        std::unique_ptr<Transfer> t = std::move(it->second);
        _transfers.erase(it);
        Deliver(*t);
    }
    _ended.erase(_ended.begin(), _ended.begin() + std::ptrdiff_t(count));
    _polling = false;
}

void HttpClient::Deliver(Transfer& t) {
    if (t.guard && !t.guard->Alive()) return;
    try {
        t.done(t.response);
    } catch (const TaskCancelled&) {
    } catch (const std::exception& e) {
        log::Error(std::string("HTTP completion failed: ") + e.what());
    } catch (...) {
        log::Error("HTTP completion failed: unknown exception");
    }
}

}  // namespace eng
