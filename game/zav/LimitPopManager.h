#pragma once
#include <optional>
#include <string>

namespace ZavNS {

// A rule that can block every event (for example a daily limit).
class LimitPopManager {
public:
    virtual ~LimitPopManager() = default;
    // None when allowed, else the reason for blocking.
    virtual std::optional<std::string> CanShow() = 0;
};

}  // namespace ZavNS
