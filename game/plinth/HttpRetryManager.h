#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Lifetime.h"
#include "plinth/HttpBean.h"

namespace PlinthNS {

// Sends one request up to `retryTimes` times, `retryInterval` seconds apart, until `success`
// accepts an answer. Keeps itself alive (shared) while an attempt or a wait is pending; everything
// stops quietly once `owner` has died.
class HttpRetryManager : public std::enable_shared_from_this<HttpRetryManager> {
public:
    using Success = std::function<bool(const std::string&)>;
    using Fail = std::function<void(int64_t code, const std::string& error)>;
    using Last = std::function<void(bool ok)>;

    static std::shared_ptr<HttpRetryManager> Create(eng::Guard owner, HttpBean httpBean, int retryTimes,
                                                    double retryInterval, Success success, Fail fail, Last last);

    void Send();

    eng::Guard owner;
    HttpBean httpBean;
    int retryTimes;
    double retryInterval;
    Success success;
    Fail fail;
    Last last;

    // Only through Create: the manager must be shared before its first attempt.
    struct Key {
    private:
        friend class HttpRetryManager;
        Key() = default;
    };
    HttpRetryManager(Key, eng::Guard owner, HttpBean httpBean, int retryTimes, double retryInterval, Success success,
                     Fail fail, Last last);

private:
    void RetrySuccess(const std::string& result);
    void RetryFail(int64_t code, const std::string& message);
    void RetryLater();
};

}  // namespace PlinthNS
