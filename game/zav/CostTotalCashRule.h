#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "zav/CashRuleManager.h"
#include "zav/ZavRecords.h"

namespace ZavNS {

class ZavAchievementManager;

// One cash tier, in cents: from a balance of `minAmount` on, rewards are drawn from
// [randMin, randMax).
struct CostTotalParam {
    int minAmount = 0;
    int randMin = 0;
    int randMax = 0;
};

// Reward amounts that shrink as the balance grows, by tiers given in dollars.
class CostTotalCashRule : public CashRuleManager {
public:
    // Tiers that do not parse, or whose amounts in cents do not fit an int, are skipped; throws
    // std::invalid_argument when no tier is left.
    CostTotalCashRule(const CashRule& cashRule, const ZavAchievementManager& achievements);
    int GetNextValue() override;
    const CostTotalParam& PickParam(int nowValue) const;

    // "a,b,c" in dollars; each number is read in single precision and times 100 truncated, as
    // the server's tables are written for (0.53 gives 52).
    static std::optional<CostTotalParam> ParseTier(std::string_view text);

    const std::vector<CostTotalParam>& Params() const { return param; }

private:
    std::vector<CostTotalParam> param;
    const ZavAchievementManager& _achievements;
};

}  // namespace ZavNS
