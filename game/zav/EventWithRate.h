#pragma once
#include "zav/EventPopManager.h"
#include "zav/ZavRecords.h"

namespace ZavNS {

// Shows with a chance of `rate` percent on each call.
class EventWithRate : public EventPopManager {
public:
    // Throws std::invalid_argument when the rule's param is not a decimal integer.
    explicit EventWithRate(PopRule popRule);
    std::string GetEventName() const override { return popRule.eventName; }
    CanShowResult CanShowAndCount(int value) override;

    const PopRule popRule;
    const int rate;
};

}  // namespace ZavNS
