#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A settings file that cannot be read or is not a JSON object.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings given with --settings: one JSON object. A key written "center.base_url" is the member
// "base_url" of the object "center". A missing setting, or one of the wrong type (logged as a
// warning), gives the default.
namespace Settings {

// Replaces the current settings with the file's; throws SettingsError and keeps the old ones when
// the file is unusable.
void Load(const std::filesystem::path& file);
void Clear();

bool Has(std::string_view key);
std::string GetString(std::string_view key, std::string_view defaultValue = "");
int GetInt(std::string_view key, int defaultValue = 0);  // an integer outside int's range is the wrong type
double GetDouble(std::string_view key, double defaultValue = 0);
bool GetBool(std::string_view key, bool defaultValue = false);

// Each part of the program names the keys it reads (a key may name a whole object); the rest of
// the file is reported by WarnUnknown, once everything has registered.
void Known(std::string_view key);
std::vector<std::string> UnknownKeys();
void WarnUnknown();

}  // namespace Settings
}  // namespace eng
