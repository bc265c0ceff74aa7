#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr int kDefaultTimeoutMs = 10000;
constexpr int kDefaultConnectTimeoutMs = 5000;
constexpr const char* kTooLarge = "response too large";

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
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool added = false;
    std::string requestBody;  // curl reads it in place while the transfer runs
    size_t maxBytes = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string refused;  // why the request never started
    HttpResponse response;
    Completion done;
    std::optional<Guard> guard;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (self->response.body.size() + bytes > self->maxBytes) {
            self->tooLarge = true;
            return 0;  // ends the transfer with a write error
        }
        self->response.body.append(data, bytes);
        return bytes;
    }

    void Finish(CURLcode code) {
        long status = 0;
        if (easy) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        if (!refused.empty()) {
            response.error = refused;
        } else if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            response.error = kTooLarge;
            response.body.clear();
        } else if (code != CURLE_OK) {
            response.error = curl_easy_strerror(code);
            if (errorBuffer[0]) response.error += std::string(": ") + errorBuffer;
            response.body.clear();
        } else if (status < 200 || status >= 300) {
            response.error = "HTTP " + std::to_string(status);
        }
    }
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
        id = client.Send(std::move(request), [this, h](const HttpResponse& r) {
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

HttpClient::HttpClient() {
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) log::Error(std::string("libcurl does not start: ") + curl_easy_strerror(init));
    _multi = curl_multi_init();
    _ended.reserve(16);
}

HttpClient::~HttpClient() {
    for (auto& [id, transfer] : _transfers)
        if (transfer->added) curl_multi_remove_handle(_multi, transfer->easy);
    _transfers.clear();
    curl_multi_cleanup(_multi);
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Completion done, std::optional<Guard> guard) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = _nextId++;
    transfer->done = std::move(done);
    transfer->guard = std::move(guard);
    transfer->maxBytes = request.maxBytes;
    transfer->refused = Refusal(request);
    if (transfer->refused.empty()) Start(*transfer, request);
    // A request that never started still ends through Poll, like every other.
    if (!transfer->refused.empty()) _ended.emplace_back(transfer->id, int(CURLE_OK));
    RequestId id = transfer->id;
    _transfers.emplace(id, std::move(transfer));
    return id;
}

void HttpClient::Start(Transfer& t, HttpRequest& request) {
    if (!_multi || !(t.easy = curl_easy_init())) {
        t.refused = "cannot start a transfer";
        return;
    }
    CURL* e = t.easy;
    int timeout = request.timeoutMs > 0 ? request.timeoutMs : kDefaultTimeoutMs;
    int connectTimeout = request.connectTimeoutMs > 0 ? request.connectTimeoutMs : kDefaultConnectTimeoutMs;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(timeout));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(connectTimeout, timeout)));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // the size cap counts the decoded bytes
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Linkfall/" LINKFALL_VERSION);

    t.requestBody = std::move(request.body);
    if (request.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (request.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (request.method == "POST" || !t.requestBody.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.requestBody.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.requestBody.data());
        }
    }
    for (const auto& [name, value] : request.headers) {
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t.headers = curl_slist_append(t.headers, line.c_str());
    }
    // Without this curl holds a larger body back for up to a second waiting for "100 Continue".
    t.headers = curl_slist_append(t.headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

    if (curl_multi_add_handle(_multi, e) != CURLM_OK) {
        t.refused = "cannot start a transfer";
        return;
    }
    t.added = true;
}

Task<HttpResponse> HttpClient::SendAsync(HttpRequest request, std::optional<Guard> guard) {
    co_return co_await Awaiter(*this, std::move(request), std::move(guard));
}

void HttpClient::Cancel(RequestId id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    if (it->second->added) curl_multi_remove_handle(_multi, it->second->easy);
    _transfers.erase(it);
}

void HttpClient::Poll() {
    if (_polling) return;
    if (_transfers.empty()) {
        _ended.clear();  // only refusals cancelled before they were delivered
        return;
    }
    _polling = true;
    curl_multi_perform(_multi, &_running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) _ended.emplace_back(t->id, int(message->data.result));
    }
    // Completions may send or cancel; what they add waits for the next Poll.
    size_t count = _ended.size();
    for (size_t i = 0; i < count; ++i) {
        auto [id, code] = _ended[i];
        auto it = _transfers.find(id);
        if (it == _transfers.end()) continue;  // cancelled by an earlier completion
        std::unique_ptr<Transfer> t = std::move(it->second);
        _transfers.erase(it);
        if (t->added) curl_multi_remove_handle(_multi, t->easy);
        t->Finish(CURLcode(code));
        if (t->guard && !t->guard->Alive()) continue;
        try {
            t->done(t->response);
        } catch (const TaskCancelled&) {
        } catch (const std::exception& e) {
            log::Error(std::string("HTTP completion failed: ") + e.what());
        } catch (...) {
            log::Error("HTTP completion failed: unknown exception");
        }
    }
    _ended.erase(_ended.begin(), _ended.begin() + std::ptrdiff_t(count));
    _polling = false;
}

}  // namespace eng
