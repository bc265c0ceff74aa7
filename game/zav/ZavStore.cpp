/*
 * Keeps values in a preference store it does not own, so that store must outlive it. A setter
 * writes the value under its prefixed key, then passes the full key and a type digit to RecordKey,
 * which adds them to one index string in the same store. GetAll walks that string and lets each
 * digit pick the getter. No setter calls Save; that is left to the caller.
 */
#include "zav/ZavStore.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/format/Number.h"
#include "engine/store/PreferenceStore.h"
#include "zav/ZavBase.h"

namespace ZavNS {

namespace {

std::string Key(std::string_view name) { return ZavStore::kPrefix + std::string(name); }

}  // namespace

ZavStore::ZavStore(eng::PreferenceStore& prefs) : _prefs(prefs) {}

int ZavStore::GetInt(std::string_view name, int defaultValue) const { return _prefs.GetInt(Key(name), defaultValue); }

void ZavStore::SetInt(std::string_view name, int value) {
    std::string key = Key(name);
    _prefs.SetInt(key, value);
    RecordKey(key, '1');
}

bool ZavStore::AddInt(std::string_view name, int delta) {
    // Summed in 64 bits, because 2147483647 + 1 would overflow an int before the range check could
    // refuse it.
    int64_t sum = int64_t(GetInt(name)) + delta;
    if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max()) {
        eng::log::Error("zav: refused to add " + std::to_string(delta) + " to " + std::string(name) + " (" +
                        std::to_string(GetInt(name)) + "): the result does not fit an int");
        return false;
    }
    SetInt(name, int(sum));
    return true;
}

std::string ZavStore::GetString(std::string_view name, std::string_view defaultValue) const {
    return _prefs.GetString(Key(name), defaultValue);
}

void ZavStore::SetString(std::string_view name, std::string_view value) {
    std::string key = Key(name);
    _prefs.SetString(key, value);
    RecordKey(key, '2');
}

void ZavStore::RecordKey(const std::string& key, char type) {
    ZavBase::Log("add key " + key);
    std::string entry = key + "-" + type + ",";
    std::string all = _prefs.GetString(kAllKeys, "");
    // The type and comma are part of the search, so "ZAV_SDK_cash-1," is not found inside
    // "ZAV_SDK_cash_amount-1,", and a repeated write leaves the index as it is.
    if (all.find(entry) != std::string::npos) return;
    all += entry;
    ZavBase::Log(std::string("save ") + kAllKeys + " " + all);
    _prefs.SetString(kAllKeys, all);
}

std::map<std::string, std::string> ZavStore::GetAll() const {
    std::map<std::string, std::string> result;
    const std::string index = _prefs.GetString(kAllKeys, "");
    std::string_view rest = index;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view piece = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        // The index is read back from a file: a piece that is not "key-digit" is skipped.
        size_t dash = piece.rfind('-');
        // In "ZAV_SDK_cash_amount-1" the last dash is at 19 and the size is 21, so exactly one
        // character follows it. Searching from the end lets a name contain dashes.
        if (piece.empty() || dash == std::string_view::npos || dash == 0 || dash + 2 != piece.size()) continue;
        std::string key(piece.substr(0, dash));
        switch (piece.back()) {
            // Keyed by the whole piece, so a name written both as int and as text gives two
            // entries.
            case '1': result[std::string(piece)] = std::to_string(_prefs.GetInt(key, 0)); break;
            case '2': result[std::string(piece)] = _prefs.GetString(key, ""); break;
            case '3': result[std::string(piece)] = eng::ShortestText(_prefs.GetFloat(key, 0)); break;
            default: break;
        }
    }
    return result;
}

bool ZavStore::Save() { return _prefs.Save(); }

}  // namespace ZavNS
