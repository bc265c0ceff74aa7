#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Lifetime.h"
#include "plinth/HttpBean.h"

namespace PlinthNS {

// Shared helpers of the kit: its own log lines, time stamps, delayed runs, packaged files, network
// state and HTTP.
class PlinthBase {
public:
    static constexpr std::string_view Prefix = "[plinth]";

    // The kit's own lines are written only while debug is on; SDK threads log too.
    static void SetDebug(bool on);
    static bool Debug();
    static void Log(std::string_view text);
    static void Log(std::string_view text, const std::exception& error);

    // Whole seconds since 1970-01-01 UTC. Safe on any thread.
    static int32_t GetTimestamp();

    // Runs `run` on the main thread after `seconds` of game time, unless `owner` has died by then.
    static void DelayRun(eng::Guard owner, double seconds, std::function<void()> run);

    // Reads a file of the packaged-assets folder; a path with "://" in it is fetched over HTTP.
    // `callback` gets the text, or none when it cannot be read (at once for a file, later for a
    // fetch, and then only while `owner` lives).
    static void ReadStreamAssetsFile(std::string_view fileName, eng::Guard owner,
                                     std::function<void(std::optional<std::string>)> callback);

    static bool IsNetworkOk();

    using Success = std::function<void(const std::string& body)>;
    using Fail = std::function<void(int64_t code, const std::string& error)>;
    // One request, 5 s time-out; the outcome arrives on the main thread while `owner` lives.
    static void HttpSend(eng::Guard owner, const HttpBean& bean, Success success, Fail fail);
    // `success` decides whether an answer is accepted; `last` gets whether the exchange succeeded.
    static void HttpSendWithRetry(eng::Guard owner, HttpBean bean, int retryTimes, double retryInterval,
                                  std::function<bool(const std::string&)> success, Fail fail,
                                  std::function<void(bool)> last);
};

}  // namespace PlinthNS
