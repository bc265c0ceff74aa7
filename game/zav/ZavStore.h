#pragma once
#include <map>
#include <string>
#include <string_view>

namespace eng {
class PreferenceStore;
}

namespace ZavNS {

// The center's values in the preference store, each under "ZAV_SDK_" + name, with an index of the
// keys written ("ZAV_SDK_all_keys": entries "key-type,", type 1 int, 2 text, 3 float) so that
// every value can be listed without knowing the names.
class ZavStore {
public:
    static constexpr const char* kPrefix = "ZAV_SDK_";
    static constexpr const char* kAllKeys = "ZAV_SDK_all_keys";

    explicit ZavStore(eng::PreferenceStore& prefs);

    int GetInt(std::string_view name, int defaultValue = 0) const;
    void SetInt(std::string_view name, int value);
    // False (with an error line, the value unchanged) when the sum would not fit an int.
    bool AddInt(std::string_view name, int delta);
    std::string GetString(std::string_view name, std::string_view defaultValue = "") const;
    void SetString(std::string_view name, std::string_view value);
    // Index entry without its comma ("ZAV_SDK_cash_amount-1") -> the value as text.
    std::map<std::string, std::string> GetAll() const;
    bool Save();

private:
    void RecordKey(const std::string& key, char type);

    eng::PreferenceStore& _prefs;
};

}  // namespace ZavNS
