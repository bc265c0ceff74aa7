#pragma once
#include <map>
#include <string>
#include <string_view>

#include "zav/ZavStore.h"

namespace eng {
class PreferenceStore;
}

namespace ZavNS {

// The balance (cents) and the counters of the center, kept in the preference store.
class ZavAchievementManager {
public:
    static constexpr const char* kActiveDay = "active_day";
    static constexpr const char* kLastDate = "last_date";
    static constexpr const char* kCashAmount = "cash_amount";
    static constexpr const char* kShowAdNumber = "show_ad_number";
    static constexpr const char* kGetCashNumber = "get_cash_number";
    static constexpr const char* kTodayShowAdNumber = "today_show_ad_number";
    static constexpr const char* kTodayGetCashNumber = "today_get_cash_number";
    static constexpr const char* kReviewIds = "review_ids";

    // On the main preference store. A stored balance below zero (which no change can make) is
    // repaired to 0 with a warning line.
    ZavAchievementManager();
    explicit ZavAchievementManager(eng::PreferenceStore& prefs);

    int GetCash() const;
    // The balance never wraps and never goes below zero: such a change is refused with an error
    // line and the balance stays as it was.
    ZavAchievementManager& AddCash(int cents);
    // The same, saying whether the change was made.
    bool TryAddCash(int cents);
    ZavAchievementManager& SubCash(int cents);
    int GetAchievement(std::string_view name) const;
    std::string GetAchievementText(std::string_view name, std::string_view defaultValue) const;
    ZavAchievementManager& SetAchievement(std::string_view name, int value);
    ZavAchievementManager& SetAchievementText(std::string_view name, std::string_view value);
    ZavAchievementManager& AddAchievement(std::string_view name, int delta);
    ZavAchievementManager& SaveReviewID(std::string_view id);
    std::map<std::string, std::string> GetAllAchievement() const;
    // Flushes the preference store; the values survive a crash once it returns.
    ZavAchievementManager& Save();

private:
    ZavStore _store;
};

}  // namespace ZavNS
