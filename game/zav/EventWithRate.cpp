/*
 * Decides each event by its own random draw, with no count kept between calls.
 */
#include "zav/EventWithRate.h"

#include <utility>

#include "engine/core/Random.h"
#include "zav/PopRuleParam.h"

namespace ZavNS {

EventWithRate::EventWithRate(PopRule rule) : popRule(std::move(rule)), rate(ParsePopRuleParam(popRule)) {}

CanShowResult EventWithRate::CanShowAndCount(int value) {
    int r = eng::Rng().Range(0, 100);
    // r runs from 0 to 99, so a rate of 30 passes on 0 to 29, a rate of 0 never passes and 100
    // always does.
    if (r < rate) return CanShowResult::Success(popRule.pickCondition, value);
    return CanShowResult::Fail("block by rate " + std::to_string(r) + " " + std::to_string(rate));
}

}  // namespace ZavNS
