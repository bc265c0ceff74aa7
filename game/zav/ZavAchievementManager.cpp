/*
 * Holds a cash balance in cents, together with named counters and texts, in one preference store
 * under string keys. Balance changes made through AddCash and SubCash all end in TryAddCash, which
 * checks the range before it writes. The setters return the manager so calls can be chained, and
 * none of them flushes, so a chain that must last ends with Save.
 */
#include "zav/ZavAchievementManager.h"

#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

namespace ZavNS {

ZavAchievementManager::ZavAchievementManager() : ZavAchievementManager(eng::PreferenceStore::Main()) {}

ZavAchievementManager::ZavAchievementManager(eng::PreferenceStore& prefs) : _store(prefs) {
    if (int stored = GetCash(); stored < 0) {
        eng::log::Warning("zav: the stored balance of " + std::to_string(stored) + " cents is negative; set to 0");
        _store.SetInt(kCashAmount, 0);
        _store.Save();
    }
}

int ZavAchievementManager::GetCash() const { return _store.GetInt(kCashAmount); }

ZavAchievementManager& ZavAchievementManager::AddCash(int cents) {
    // The result is dropped here, so a refused change looks the same to the chain as one that was
    // made; a caller that has to know uses TryAddCash.
    TryAddCash(cents);
    return *this;
}

bool ZavAchievementManager::TryAddCash(int cents) {
    const int64_t now = GetCash();
    const int64_t next = now + cents;
    // The sum is made in 64 bits so it cannot wrap before this test: 2147483600 + 100 is seen as
    // 2147483700 and refused. A balance of 300 changed by -500 gives -200 and is refused too.
    if (next > std::numeric_limits<int>::max() || (cents < 0 && next < 0)) {
        eng::log::Error("zav: refused to change the balance of " + std::to_string(now) + " cents by " +
                        std::to_string(cents) + ": it would leave the range of 0 to " +
                        std::to_string(std::numeric_limits<int>::max()));
        return false;
    }
    _store.SetInt(kCashAmount, int(next));
    return true;
}

ZavAchievementManager& ZavAchievementManager::SubCash(int cents) {
    // The lowest int has no positive counterpart, so negating it below would overflow.
    if (cents == std::numeric_limits<int>::min()) {
        eng::log::Error("zav: refused to subtract " + std::to_string(cents) + " cents from the balance");
        return *this;
    }
    return AddCash(-cents);
}

int ZavAchievementManager::GetAchievement(std::string_view name) const { return _store.GetInt(name); }

std::string ZavAchievementManager::GetAchievementText(std::string_view name, std::string_view defaultValue) const {
    return _store.GetString(name, defaultValue);
}

ZavAchievementManager& ZavAchievementManager::SetAchievement(std::string_view name, int value) {
    _store.SetInt(name, value);
    return *this;
}

ZavAchievementManager& ZavAchievementManager::SetAchievementText(std::string_view name, std::string_view value) {
    _store.SetString(name, value);
    return *this;
}

ZavAchievementManager& ZavAchievementManager::AddAchievement(std::string_view name, int delta) {
    _store.AddInt(name, delta);
    return *this;
}

ZavAchievementManager& ZavAchievementManager::SaveReviewID(std::string_view id) {
    // The comma goes in front of the first id too, so saving "a" and then "b" appends ",a" and
    // ",b". An id that is saved twice is listed twice.
    _store.SetString(kReviewIds, _store.GetString(kReviewIds, "") + "," + std::string(id));
    return *this;
}

std::map<std::string, std::string> ZavAchievementManager::GetAllAchievement() const { return _store.GetAll(); }

ZavAchievementManager& ZavAchievementManager::Save() {
    _store.Save();
    return *this;
}

}  // namespace ZavNS
