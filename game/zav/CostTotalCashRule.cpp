/*
 * Draws the next reward amount from a range that depends on the current cash balance. The
 * constructor parses the rule's text tiers into cents once; GetNextValue then reads the balance,
 * lets PickParam choose a tier and draws a random value from it. Tiers keep the order in which
 * they are given, so the rule must list them by rising minAmount.
 */
#include "zav/CostTotalCashRule.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/Random.h"
#include "engine/format/Number.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavBase.h"

namespace ZavNS {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::optional<int> DollarsToCents(std::string_view text) {
    text = Trim(text);
    std::optional<float> dollars = eng::ReadFloat(text);
    if (!dollars) return std::nullopt;
    float cents = *dollars * 100.0f;
    // 2^31 is exact in single precision; anything from there on would not fit once truncated.
    if (!std::isfinite(cents) || cents >= 2147483648.0f || cents < -2147483648.0f) return std::nullopt;
    // Truncates towards zero. The range check has to come first, because converting a float that
    // does not fit an int is undefined behaviour.
    return int(cents);
}

}  // namespace

std::optional<CostTotalParam> CostTotalCashRule::ParseTier(std::string_view text) {
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        size_t comma = text.find(',');
        // The first two numbers must be followed by a comma and the third must not, so "1,2" and
        // "1,2,3,4" are both rejected.
        if ((i < 2) == (comma == std::string_view::npos)) return std::nullopt;
        // For the third number comma is npos, and substr then takes all the remaining text.
        std::optional<int> cents = DollarsToCents(text.substr(0, comma));
        if (!cents) return std::nullopt;
        numbers[i] = *cents;
        if (i < 2) text.remove_prefix(comma + 1);
    }
    return CostTotalParam{numbers[0], numbers[1], numbers[2]};
}

CostTotalCashRule::CostTotalCashRule(const CashRule& cashRule, const ZavAchievementManager& achievements)
    : _achievements(achievements) {
    for (const std::string& text : cashRule.rules) {
        if (std::optional<CostTotalParam> tier = ParseTier(text))
            param.push_back(*tier);
        else
            ZavBase::Log("skip CostTotalCashRule params " + text);
    }
    // PickParam falls back on param.back(), which needs at least one tier.
    if (param.empty()) throw std::invalid_argument("cash rule " + cashRule.name + " has no usable tier");
}

const CostTotalParam& CostTotalCashRule::PickParam(int nowValue) const {
    // Returns the first tier whose successor starts above the balance. With minimums 0, 1000 and
    // 5000, a balance of 999 gives the first tier, 1000 the second and 5000 the last. The first
    // tier's own minimum is not checked, so a balance below it gets that tier too.
    for (size_t i = 0; i + 1 < param.size(); ++i)
        if (nowValue < param[i + 1].minAmount) return param[i];
    return param.back();
}

int CostTotalCashRule::GetNextValue() {
    const CostTotalParam& p = PickParam(_achievements.GetCash());
    ZavBase::Log("pick CostTotalCashRule params " + std::to_string(p.randMin) + " " + std::to_string(p.randMax) + " " +
                 std::to_string(p.minAmount));
    int value = eng::Rng().Range(p.randMin, p.randMax);
    ZavBase::Log("random gold " + std::to_string(p.randMin) + " " + std::to_string(p.randMax) + " " +
                 std::to_string(value));
    return value;
}

}  // namespace ZavNS
