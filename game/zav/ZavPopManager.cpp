/*
 * Turns the configured rules into rule objects and asks them whether an event may show its reward.
 * The constructor sorts pop rules into limits, which apply to every event passed to CanShow, and
 * event rules, which are found by event name. CanShow goes through the limits, then takes an
 * amount from the cash rule, then lets the event's own rule decide.
 */
#include "zav/ZavPopManager.h"

#include <utility>

#include "zav/CostTotalCashRule.h"
#include "zav/EventWithInterval.h"
#include "zav/EventWithRate.h"
#include "zav/GlobalDateLimit.h"
#include "zav/ZavBase.h"

namespace ZavNS {

// Keeps a reference to the achievements, which must outlive this object. The parameter is moved
// from, so the body reads the member zavConfig.
ZavPopManager::ZavPopManager(std::shared_ptr<const ZavConfig> config, const ZavAchievementManager& achievements)
    : zavConfig(std::move(config)), _achievements(achievements) {
    cashRuleManager = ParseCashRule(zavConfig->cashRule);
    for (const PopRule& rule : zavConfig->popRules) {
        ParsedRule parsed = ParsePoprule(rule);
        if (parsed.limit) {
            limitPopManagers.push_back(std::move(parsed.limit));
        } else if (parsed.event) {
            // Copied out before the call below, which moves the event away. If two rules share an
            // event name, the later one replaces the earlier.
            std::string name = parsed.event->GetEventName();
            eventPopManagers.insert_or_assign(std::move(name), std::move(parsed.event));
        } else {
            // An unknown rule is only logged; the others still apply.
            ZavBase::Log("unknow type of manager");
        }
    }
    ZavBase::Log("init the popmanager");
}

// An unknown name gives null, which CanShow reports as a refusal.
std::unique_ptr<CashRuleManager> ZavPopManager::ParseCashRule(const CashRule& cashRule) const {
    if (cashRule.name == "cost_total") return std::make_unique<CostTotalCashRule>(cashRule, _achievements);
    return nullptr;
}

ZavPopManager::ParsedRule ZavPopManager::ParsePoprule(const PopRule& popRule) const {
    ParsedRule parsed;
    if (popRule.name == "global_date_limit")
        parsed.limit = std::make_unique<GlobalDateLimit>(popRule, _achievements);
    else if (popRule.name == "event_with_interval")
        parsed.event = std::make_unique<EventWithInterval>(popRule);
    else if (popRule.name == "event_with_rate")
        parsed.event = std::make_unique<EventWithRate>(popRule);
    return parsed;
}

CanShowResult ZavPopManager::CanShow(const std::string& eventName) {
    // The first limit to refuse ends the check, so no amount is drawn for a blocked event.
    for (auto& limit : limitPopManagers)
        if (std::optional<std::string> reason = limit->CanShow()) return CanShowResult::Fail(std::move(*reason));
    // The server must send an amount rule; without one no event can be decided.
    if (!cashRuleManager) return CanShowResult::Fail("no cash rule to decide the amount");
    int value = cashRuleManager->GetNextValue();
    return EventCanShow(eventName, value);
}

// Skips the limits and the cash rule; the caller supplies the amount.
CanShowResult ZavPopManager::EventCanShow(const std::string& eventName, int value) {
    auto it = eventPopManagers.find(eventName);
    if (it == eventPopManagers.end()) return CanShowResult::Fail("not found this event pop manager");
    return it->second->CanShowAndCount(value);
}

}  // namespace ZavNS
