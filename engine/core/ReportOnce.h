#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Log.h"

namespace eng::log {

// Keeps a failure that repeats (a server that is down, retried every few seconds) from filling the
// terminal. Per key (an endpoint, say) a failure is news only when its state differs from the one
// reported last; a repeat is still logged, at info level, so the log file keeps every line. The first
// success after a failure is news too, so the terminal tells the whole story: down, then back. Safe
// to use from any thread.
class ReportOnce {
public:
    explicit ReportOnce(Level level = Level::Warning) : _level(level) {}

    // The level to log this failure at: the reporter's when `state` (what is wrong, an error text)
    // is new for `key`, info for a repeat.
    Level Failure(std::string_view key, std::string_view state);
    // Whether `key` was failing until now; the caller then says that it works again.
    bool Success(std::string_view key);

private:
    Level _level;
    std::mutex _mutex;
    std::unordered_map<std::string, std::string> _failing;  // key -> the state reported last
};

}  // namespace eng::log
