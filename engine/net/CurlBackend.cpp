#include "engine/net/CurlBackend.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/net/CurlLibrary.h"
#include "engine/runner/LoopWake.h"

namespace eng {

namespace {

constexpr int kDefaultTimeoutMs = 10000;
constexpr int kDefaultConnectTimeoutMs = 5000;
constexpr const char* kTooLarge = "response too large";
// The longest the worker sleeps without news; new work and the stop wake it at once.
constexpr int kIdleWaitMs = 1000;

HttpResponse Refused() {
    HttpResponse refused;
    refused.error = "cannot start a transfer";
    return refused;
}

}  // namespace

const char* RedirectSchemes(std::string_view url) {
    constexpr std::string_view plain = "http://";
    bool isPlain = url.size() >= plain.size() && std::equal(plain.begin(), plain.end(), url.begin(), [](char a, char b) {
                       return a == std::tolower(static_cast<unsigned char>(b));
                   });
    // Anything not plainly http (TLS, a scheme curl would guess) is held to TLS.
    return isPlain ? "http,https" : "https";
}

struct CurlBackend::Transfer {
    const CurlLibrary& curl;
    Id id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string method;
    std::string requestBody;  // curl reads it in place while the transfer runs
    size_t maxBytes = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse response;

    explicit Transfer(const CurlLibrary& library) : curl(library) {}
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl.easy_cleanup(easy);
        curl.slist_free_all(headers);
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

    // Returns false when curl cannot take the transfer.
    bool Prepare(HttpRequest& request) {
        if (!(easy = curl.easy_init())) return false;
        CURL* e = easy;
        int timeout = request.timeoutMs > 0 ? request.timeoutMs : kDefaultTimeoutMs;
        int connectTimeout = request.connectTimeoutMs > 0 ? request.connectTimeoutMs : kDefaultConnectTimeoutMs;
        url = std::move(request.url);
        method = std::move(request.method);
        maxBytes = request.maxBytes;
        curl.easy_setopt(e, CURLOPT_URL, url.c_str());
        curl.easy_setopt(e, CURLOPT_PRIVATE, this);
        curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
        curl.easy_setopt(e, CURLOPT_WRITEDATA, this);
        curl.easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
        curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // A time-out while resolving would otherwise join the lookup thread, however long it takes.
        curl.easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, long(timeout));
        curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(connectTimeout, timeout)));
        curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, RedirectSchemes(url));
        curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl.easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
        curl.easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // the size cap counts the decoded bytes
        curl.easy_setopt(e, CURLOPT_USERAGENT, "Linkfall/" LINKFALL_VERSION);

        requestBody = std::move(request.body);
        if (method == "GET") {
            curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl.easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            if (method != "POST") curl.easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (method == "POST" || !requestBody.empty()) {
                curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(requestBody.size()));
                curl.easy_setopt(e, CURLOPT_POSTFIELDS, requestBody.data());
            }
        }
        for (const auto& [name, value] : request.headers) {
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            headers = curl.slist_append(headers, line.c_str());
        }
        // Without this curl holds a larger body back for up to a second waiting for "100 Continue".
        headers = curl.slist_append(headers, "Expect:");
        curl.easy_setopt(e, CURLOPT_HTTPHEADER, headers);
        return true;
    }

    void Finish(CURLcode code) {
        long status = 0;
        if (easy) curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            response.error = kTooLarge;
            response.body.clear();
        } else if (code != CURLE_OK) {
            response.error = curl.easy_strerror(code);
            if (errorBuffer[0]) response.error += std::string(": ") + errorBuffer;
            response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
            response.body.clear();
        } else if (status < 200 || status >= 300) {
            response.error = "HTTP " + std::to_string(status);
        }
    }
};

// What the main thread and the worker share. The worker holds it too, so that it stays valid for
// as long as the worker runs.
struct CurlBackend::Shared {
    std::mutex mutex;
    std::condition_variable ended;  // signalled when `done` grows
    std::vector<std::pair<Id, HttpRequest>> starts;
    std::vector<Id> cancels;
    std::vector<Ended> done;
    bool stop = false;
    bool broken = false;     // curl could not start: every transfer is refused
    const CurlLibrary* curl = nullptr;  // set before the worker starts
    CURLM* multi = nullptr;  // set and cleared by the worker, under `mutex`

    // Wakes the worker out of curl_multi_poll.
    void Wake() {
        std::lock_guard lock(mutex);
        if (multi) curl->multi_wakeup(multi);
    }

    // From now on every transfer is refused, those already waiting included.
    void RefuseAll();
    // The worker's whole life, from the first transfer on: a run that never goes on line keeps
    // neither the thread nor curl's and the TLS library's start-up state.
    void Live();
    void Run();
};

void CurlBackend::Shared::RefuseAll() {
    {
        std::lock_guard lock(mutex);
        broken = true;
        for (auto& [id, request] : starts) done.push_back({id, Refused()});
        starts.clear();
    }
    ended.notify_all();
    LoopWake::Wake();
}

void CurlBackend::Shared::Live() {
    CURLM* made = curl->multi_init();
    if (!made) {
        log::Error("libcurl does not start: no multi handle");
        RefuseAll();
        return;
    }
    {
        std::lock_guard lock(mutex);
        multi = made;
    }
    Run();
    {
        std::lock_guard lock(mutex);
        multi = nullptr;
    }
    curl->multi_cleanup(made);
}

void CurlBackend::Shared::Run() {
    std::unordered_map<Id, std::unique_ptr<Transfer>> running;
    std::vector<std::pair<Id, HttpRequest>> starting;
    std::vector<Id> cancelling;
    std::vector<Ended> finished;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stop) break;
            starting.swap(starts);
            cancelling.swap(cancels);
        }
        // Starts first: a cancel handed over with its start ends the transfer it names.
        for (auto& [id, request] : starting) {
            auto transfer = std::make_unique<Transfer>(*curl);
            transfer->id = id;
            if (!transfer->Prepare(request) || curl->multi_add_handle(multi, transfer->easy) != CURLM_OK) {
                finished.push_back({id, Refused()});
                continue;
            }
            running.emplace(id, std::move(transfer));
        }
        starting.clear();
        for (Id id : cancelling) {
            auto it = running.find(id);
            if (it == running.end()) continue;
            curl->multi_remove_handle(multi, it->second->easy);
            running.erase(it);
        }
        cancelling.clear();

        int active = 0;
        curl->multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* message = curl->multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t) continue;
            CURLcode code = message->data.result;  // `message` is invalid once the handle is removed
            auto it = running.find(t->id);
            if (it == running.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(it->second);
            running.erase(it);
            curl->multi_remove_handle(multi, transfer->easy);
            transfer->Finish(code);
            finished.push_back({transfer->id, std::move(transfer->response)});
        }
        if (!finished.empty()) {
            {
                std::lock_guard lock(mutex);
                for (auto& e : finished) done.push_back(std::move(e));
            }
            finished.clear();
            ended.notify_all();
            // A main loop asleep while the transfer waited on the network hands the answer over
            // on the frame it arrives.
            LoopWake::Wake();
        }
        curl->multi_poll(multi, nullptr, 0, kIdleWaitMs, nullptr);
    }
    for (auto& [id, transfer] : running) curl->multi_remove_handle(multi, transfer->easy);
    running.clear();
}

CurlBackend::CurlBackend() : _shared(std::make_shared<Shared>()) {}

CurlBackend::~CurlBackend() {
    if (!_worker.joinable()) return;
    {
        std::lock_guard lock(_shared->mutex);
        _shared->stop = true;
    }
    _shared->Wake();
    _worker.join();
}

void CurlBackend::Start(Id id, HttpRequest request) {
    bool refused = false;
    {
        std::lock_guard lock(_shared->mutex);
        refused = _shared->broken;
        if (refused)
            _shared->done.push_back({id, Refused()});
        else
            _shared->starts.emplace_back(id, std::move(request));
    }
    if (refused) {
        LoopWake::Wake();
        return;
    }
    // The worker takes what is waiting in `starts` as soon as it runs. The TLS library keeps
    // state for the thread that starts it, which must therefore outlive the worker.
    if (!_worker.joinable()) {
        const CurlLibrary* curl = CurlLibrary::Get();
        if (!curl) {
            _shared->RefuseAll();
            return;
        }
        static const CURLcode init = curl->global_init(CURL_GLOBAL_DEFAULT);
        if (init != CURLE_OK) log::Error(std::string("libcurl does not start: ") + curl->easy_strerror(init));
        _shared->curl = curl;
        _worker = std::thread([shared = _shared] { shared->Live(); });
        return;
    }
    _shared->Wake();
}

void CurlBackend::Cancel(Id id) {
    {
        std::lock_guard lock(_shared->mutex);
        _shared->cancels.push_back(id);
    }
    _shared->Wake();
}

void CurlBackend::Collect(std::vector<Ended>& out) {
    std::lock_guard lock(_shared->mutex);
    for (auto& e : _shared->done) out.push_back(std::move(e));
    _shared->done.clear();
}

bool CurlBackend::WaitForEnd(std::chrono::milliseconds bound) {
    std::unique_lock lock(_shared->mutex);
    return _shared->ended.wait_for(lock, bound, [this] { return !_shared->done.empty(); });
}

}  // namespace eng
