#pragma once
#include "zav/ZavRecords.h"

namespace ZavNS {

// A pop rule's `param` as a decimal integer; throws std::invalid_argument naming the rule when it
// is not one, since a rule with an unknown parameter cannot decide anything.
int ParsePopRuleParam(const PopRule& rule);

}  // namespace ZavNS
