/*
 * Builds the two kinds of decision: a success carries condition and value, a failure its reason
 * and a value of 0.
 */
#include "zav/CanShowResult.h"

#include <utility>

namespace ZavNS {

CanShowResult CanShowResult::Success(PickCondition pc, int value) { return {true, "", pc, value}; }

CanShowResult CanShowResult::Fail(std::string reason) { return {false, std::move(reason), PickCondition::direct, 0}; }

}  // namespace ZavNS
