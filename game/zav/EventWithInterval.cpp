/*
 * Lets one event through, then counts a cooldown down by one on each blocked call.
 */
#include "zav/EventWithInterval.h"

#include <utility>

#include "zav/PopRuleParam.h"

namespace ZavNS {

// The param is parsed from the member popRule, which is declared before interval and so already
// filled; the argument has been moved from.
EventWithInterval::EventWithInterval(PopRule rule) : popRule(std::move(rule)), interval(ParsePopRuleParam(popRule)) {}

CanShowResult EventWithInterval::CanShowAndCount(int value) {
    if (coolDown != 0) {
        CanShowResult blocked = CanShowResult::Fail("block by interval " + std::to_string(coolDown));
        --coolDown;
        return blocked;
    }
    // With an interval of 2 the calls go show, block, block, show; with 0 nothing is blocked.
    coolDown = interval;
    return CanShowResult::Success(popRule.pickCondition, value);
}

}  // namespace ZavNS
