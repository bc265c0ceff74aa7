#pragma once
#include "zav/EventPopManager.h"
#include "zav/ZavRecords.h"

namespace ZavNS {

// Shows on the first call, then blocks the next `interval` calls, and so on. The count lives in
// memory only, so it restarts with every run.
class EventWithInterval : public EventPopManager {
public:
    // Throws std::invalid_argument when the rule's param is not a decimal integer.
    explicit EventWithInterval(PopRule popRule);
    std::string GetEventName() const override { return popRule.eventName; }
    CanShowResult CanShowAndCount(int value) override;

    const PopRule popRule;
    const int interval;

private:
    int coolDown = 0;
};

}  // namespace ZavNS
