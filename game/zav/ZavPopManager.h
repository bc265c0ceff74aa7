#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zav/CanShowResult.h"
#include "zav/CashRuleManager.h"
#include "zav/EventPopManager.h"
#include "zav/LimitPopManager.h"
#include "zav/ZavConfig.h"

namespace ZavNS {

class ZavAchievementManager;

// The pop rules of one run, built from the configuration when the center opens.
class ZavPopManager {
public:
    // Throws std::invalid_argument when a rule's param is not a decimal integer or the cash rule
    // has no usable tier: such a configuration cannot decide events.
    ZavPopManager(std::shared_ptr<const ZavConfig> zavConfig, const ZavAchievementManager& achievements);

    CanShowResult CanShow(const std::string& eventName);
    CanShowResult EventCanShow(const std::string& eventName, int value);

    std::unique_ptr<CashRuleManager> ParseCashRule(const CashRule& cashRule) const;
    // Exactly one of the two is set for a known rule name; neither for an unknown one.
    struct ParsedRule {
        std::unique_ptr<LimitPopManager> limit;
        std::unique_ptr<EventPopManager> event;
    };
    ParsedRule ParsePoprule(const PopRule& popRule) const;

    const std::shared_ptr<const ZavConfig> zavConfig;

private:
    const ZavAchievementManager& _achievements;
    std::vector<std::unique_ptr<LimitPopManager>> limitPopManagers;
    std::map<std::string, std::unique_ptr<EventPopManager>> eventPopManagers;
    std::unique_ptr<CashRuleManager> cashRuleManager;
};

}  // namespace ZavNS
