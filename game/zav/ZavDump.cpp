/*
 * Adds a section to the engine's state dump, built afresh from the SDK's status and stored
 * achievements whenever Describe runs. ZavSdk installs it when its object awakes and removes it
 * with that object.
 */
#include "zav/ZavDump.h"

#include <string_view>

#include "engine/runner/Dump.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavSdk.h"

namespace ZavNS::ZavDump {

namespace {

constexpr const char* kSection = "center";

const char* StatusName(ZavStatus status) {
    switch (status) {
        case ZavStatus::NOT_INIT: return "NOT_INIT";
        case ZavStatus::INITING: return "INITING";
        case ZavStatus::ZAV_OPEN: return "ZAV_OPEN";
        case ZavStatus::ZAV_CLOSE: return "ZAV_CLOSE";
    }
    return "NOT_INIT";
}

}  // namespace

void Install() { eng::Dump::AddSection(kSection, Describe); }

void Remove() { eng::Dump::RemoveSection(kSection); }

eng::Json Describe() {
    using A = ZavAchievementManager;
    const A* manager = ZavSdk::GetAchievementManager();
    eng::Json counters = eng::Json::object();
    // Without a ZavSdk object there is no manager, so the counters stay empty and the other fields
    // take defaults.
    if (manager) {
        // Index entries are "ZAV_SDK_" + name + "-" + type digit.
        const std::string_view prefix = ZavStore::kPrefix;
        for (const auto& [entry, value] : manager->GetAllAchievement()) {
            std::string_view name = entry;
            // The size check keeps the length below from wrapping around. "ZAV_SDK_active-1" has
            // 16 characters: cutting 8 in front and 2 behind leaves "active" with type '1', which
            // is read back as a number.
            if (!name.starts_with(prefix) || name.size() < prefix.size() + 2) continue;
            const char type = name.back();
            name = name.substr(prefix.size(), name.size() - prefix.size() - 2);
            // These two have fields of their own below.
            if (name == A::kCashAmount || name == A::kReviewIds) continue;
            counters[std::string(name)] = type == '1' ? eng::Json(manager->GetAchievement(name)) : eng::Json(value);
        }
    }
    return eng::Json{{"status", StatusName(ZavSdk::zavStatus)},
                     {"balance", manager ? manager->GetCash() : 0},
                     {"review_ids", manager ? manager->GetAchievementText(A::kReviewIds, "") : ""},
                     {"counters", std::move(counters)}};
}

}  // namespace ZavNS::ZavDump
