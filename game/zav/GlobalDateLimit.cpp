/*
 * Blocks events once today's number of collected rewards has reached the limit. The count is only
 * read here, so asking does not use up any of it.
 */
#include "zav/GlobalDateLimit.h"

#include "zav/PopRuleParam.h"
#include "zav/ZavAchievementManager.h"

namespace ZavNS {

GlobalDateLimit::GlobalDateLimit(PopRule rule, const ZavAchievementManager& achievements)
    : popRule(std::move(rule)), limit(ParsePopRuleParam(popRule)), _achievements(achievements) {}

std::optional<std::string> GlobalDateLimit::CanShow() {
    int n = _achievements.GetAchievement(ZavAchievementManager::kTodayGetCashNumber);
    // With a limit of 3, counts of 0 to 2 pass and 3 blocks; a limit of 0 blocks from the start.
    if (n < limit) return std::nullopt;
    return "block by GlobalDateLimit " + std::to_string(n) + " " + std::to_string(limit);
}

}  // namespace ZavNS
