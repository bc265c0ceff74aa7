/*
 * Gives the kit its debug log, clock, delayed calls, packaged files and HTTP exchanges on top of
 * the engine's services. The functions are static and share only the debug flag and the record of
 * failures already reported. Work that finishes later takes an owner guard, which is passed on to
 * the engine. HttpSend makes a single attempt, while HttpSendWithRetry leaves the whole exchange
 * to HttpRetryManager.
 */
#include "plinth/PlinthBase.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <utility>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/ReportOnce.h"
#include "engine/net/HttpClient.h"
#include "engine/task/Scheduler.h"
#include "engine/task/Task.h"
#include "plinth/HttpRetryManager.h"

namespace PlinthNS {

namespace {

// Atomic because one thread may switch it while others are logging.
std::atomic<bool> debugOn{false};

constexpr int kHttpTimeoutMs = 5000;
// The kit's configuration files are a few kilobytes; a larger file is not one of them.
constexpr size_t kMaxAssetBytes = 1 << 20;

// The log service is retried every few seconds while it is down; the terminal hears of it once.
eng::log::ReportOnce& Reports() {
    static eng::log::ReportOnce reports;
    return reports;
}

// The parameters are taken by value so that the coroutine's frame keeps them through the delay;
// references would dangle once DelayRun has returned.
eng::Task<> RunLater(eng::Guard owner, int ms, std::function<void()> run) {
    co_await eng::Delay(ms, owner);
    run();
}

}  // namespace

void PlinthBase::SetDebug(bool on) { debugOn.store(on); }
bool PlinthBase::Debug() { return debugOn.load(); }

void PlinthBase::Log(std::string_view text) {
    if (!Debug()) return;
    eng::log::Info(std::string(Prefix) + std::string(text));
}

void PlinthBase::Log(std::string_view text, const std::exception& error) {
    if (!Debug()) return;
    eng::log::Warning(std::string(Prefix) + std::string(text) + " " + error.what());
}

int32_t PlinthBase::GetTimestamp() {
    using namespace std::chrono;
    // Fractions of a second are cut off; the count fits 32 bits until January 2038.
    return int32_t(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

void PlinthBase::DelayRun(eng::Guard owner, double seconds, std::function<void()> run) {
    // Rounds to the nearest millisecond, so 0.0126 s becomes 13 ms. Zero, negative and NaN delays
    // all become 0 and still go through the scheduler.
    int ms = seconds > 0 ? int(std::lround(seconds * 1000.0)) : 0;
    RunLater(std::move(owner), ms, std::move(run)).Forget();
}

void PlinthBase::ReadStreamAssetsFile(std::string_view fileName, eng::Guard owner,
                                      std::function<void(std::optional<std::string>)> callback) {
    std::string path = (eng::Platform::AssetsDir() / std::string(fileName)).string();
    if (path.find("://") != std::string::npos) {
        eng::HttpRequest request;
        request.url = path;
        request.timeoutMs = kHttpTimeoutMs;
        // A failed fetch gives none, the same as an unreadable file, so the caller need not know
        // which way was taken.
        eng::HttpClient::Main().Send(
            std::move(request),
            [callback](const eng::HttpResponse& response) {
                callback(response.Ok() ? std::optional<std::string>(response.body) : std::nullopt);
            },
            owner);
        return;
    }
    std::string text;
    // A true result is the failure case: the callback gets none and `text` is not used. Either way
    // the callback runs before this function returns, so callers must be ready for it at once.
    if (eng::ReadRegularFile(path, kMaxAssetBytes, text)) {
        callback(std::nullopt);
        return;
    }
    callback(std::move(text));
}

bool PlinthBase::IsNetworkOk() { return eng::Platform::NetworkReachable(); }

void PlinthBase::HttpSend(eng::Guard owner, const HttpBean& bean, Success success, Fail fail) {
    eng::HttpRequest request;
    request.url = bean.url;
    request.timeoutMs = kHttpTimeoutMs;
    // Every method other than GET goes out as a POST with a JSON content type; for GET the bean's
    // raw body is ignored.
    if (bean.method != HttpMethod::GET) {
        request.method = "POST";
        request.body = bean.rawbody;
        request.headers.emplace_back("Content-Type", "application/json;charset=utf-8");
    }
    if (bean.headers)
        for (const auto& header : *bean.headers) request.headers.push_back(header);
    // The URL is copied into the callback because `bean` is only a reference and may be gone when
    // the response arrives.
    eng::HttpClient::Main().Send(
        std::move(request),
        [url = bean.url, success = std::move(success), fail = std::move(fail)](const eng::HttpResponse& response) {
            if (!response.Ok()) {
                // Failures are tracked per URL and kind of error, and the tracker picks the log
                // level, so a service that stays down does not fill the terminal. The `fail`
                // callback still runs for each failure.
                eng::log::Write(Reports().Failure(url, response.ErrorKind()),
                                std::string(Prefix) + "http request failed: " + response.error + " (" + url + ")");
                if (fail) fail(response.status, response.error);
                return;
            }
            // Clears the URL's failure record; the line is written only when Success reports that
            // there was something to clear.
            if (Reports().Success(url)) eng::log::Warning(std::string(Prefix) + url + " answers again");
            if (success) success(response.body);
        },
        std::move(owner));
}

void PlinthBase::HttpSendWithRetry(eng::Guard owner, HttpBean bean, int retryTimes, double retryInterval,
                                   std::function<bool(const std::string&)> success, Fail fail,
                                   std::function<void(bool)> last) {
    // The manager is not kept here; after Send, outcomes come back only through the three
    // callbacks.
    HttpRetryManager::Create(std::move(owner), std::move(bean), retryTimes, retryInterval, std::move(success),
                             std::move(fail), std::move(last))
        ->Send();
}

}  // namespace PlinthNS
