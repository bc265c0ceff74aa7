/*
 * Keeps the last reported state of each failing key under a mutex; Failure compares with it to
 * pick the level, and Success forgets the key.
 */
#include "engine/core/ReportOnce.h"

namespace eng::log {

Level ReportOnce::Failure(std::string_view key, std::string_view state) {
    std::lock_guard lock(_mutex);
    auto [it, inserted] = _failing.try_emplace(std::string(key), state);
    if (!inserted && it->second == state) return Level::Info;
    it->second = state;
    return _level;
}

bool ReportOnce::Success(std::string_view key) {
    std::lock_guard lock(_mutex);
    return _failing.erase(std::string(key)) > 0;
}

}  // namespace eng::log
