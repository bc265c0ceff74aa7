#pragma once
#include <string>

#include "zav/CanShowResult.h"

namespace ZavNS {

// The rule of one event name; asking it counts as one occurrence of the event.
class EventPopManager {
public:
    virtual ~EventPopManager() = default;
    virtual std::string GetEventName() const = 0;
    virtual CanShowResult CanShowAndCount(int value) = 0;
};

}  // namespace ZavNS
