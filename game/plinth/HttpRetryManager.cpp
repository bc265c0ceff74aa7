/*
 * Sends one HTTP request and repeats it after a delay, while attempts remain, until an answer is
 * accepted. Send hands the request to PlinthBase with two callbacks; RetrySuccess and RetryFail
 * then either finish through `fail` and `last` or let RetryLater schedule another Send.
 */
#include "plinth/HttpRetryManager.h"

#include <utility>

#include "plinth/PlinthBase.h"

namespace PlinthNS {

std::shared_ptr<HttpRetryManager> HttpRetryManager::Create(eng::Guard owner, HttpBean httpBean, int retryTimes,
                                                           double retryInterval, Success success, Fail fail,
                                                           Last last) {
    return std::make_shared<HttpRetryManager>(Key{}, std::move(owner), std::move(httpBean), retryTimes, retryInterval,
                                              std::move(success), std::move(fail), std::move(last));
}

HttpRetryManager::HttpRetryManager(Key, eng::Guard o, HttpBean bean, int times, double interval, Success s, Fail f, Last l)
    : owner(std::move(o)),
      httpBean(std::move(bean)),
      retryTimes(times),
      retryInterval(interval),
      success(std::move(s)),
      fail(std::move(f)),
      last(std::move(l)) {}

void HttpRetryManager::Send() {
    auto self = shared_from_this();
    PlinthBase::HttpSend(
        owner, httpBean, [self](const std::string& body) { self->RetrySuccess(body); },
        [self](int64_t code, const std::string& error) { self->RetryFail(code, error); });
    // Counts the attempt just handed over, so an answer arriving later sees what remains. Starting
    // from 3, the sends leave 2, 1 and 0, and the third failure is final.
    --retryTimes;
}

void HttpRetryManager::RetrySuccess(const std::string& result) {
    // Without a `success` callback any answer is accepted. When the callback returns false, the
    // body was refused and the request is retried like a failed one.
    if (!success || success(result)) {
        if (last) last(true);
        return;
    }
    if (retryTimes >= 1) {
        RetryLater();
        return;
    }
    // The request itself succeeded, so there is no error code to pass on and -1 stands in for it.
    if (fail) fail(-1, "http is success but parse erorr and retry time is limited");
    if (last) last(false);
}

void HttpRetryManager::RetryFail(int64_t code, const std::string& message) {
    if (retryTimes >= 1) {
        RetryLater();
        return;
    }
    // Only the last attempt's code and message are reported; those of earlier attempts are
    // dropped.
    if (fail) fail(code, "retry time is limited " + std::to_string(code) + " " + message);
    if (last) last(false);
}

void HttpRetryManager::RetryLater() {
    PlinthBase::DelayRun(owner, retryInterval, [self = shared_from_this()] { self->Send(); });
}

}  // namespace PlinthNS
