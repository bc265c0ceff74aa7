#pragma once
#include "zav/LimitPopManager.h"
#include "zav/ZavRecords.h"

namespace ZavNS {

class ZavAchievementManager;

// At most `limit` rewards collected per server day.
class GlobalDateLimit : public LimitPopManager {
public:
    // Throws std::invalid_argument when the rule's param is not a decimal integer.
    GlobalDateLimit(PopRule popRule, const ZavAchievementManager& achievements);
    std::optional<std::string> CanShow() override;

    const PopRule popRule;
    const int limit;

private:
    const ZavAchievementManager& _achievements;
};

}  // namespace ZavNS
