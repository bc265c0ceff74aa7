/*
 * Holds one JSON object of settings and a separate set of key names the program has registered.
 * Getters walk the object along a dotted key, convert the value through the readers of Json.h and
 * fall back to the caller's default. The unknown-key check compares both stores, so it is only
 * meaningful after loading and after every Known call. Neither store is locked.
 */
#include "engine/core/Settings.h"

#include <set>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/format/Json.h"

namespace eng::Settings {

namespace {

// A settings file is a few lines typed by people; anything larger is a wrong path.
constexpr size_t MaxFileBytes = 1 << 20;

Json& Values() {
    static Json values = Json::object();
    return values;
}

// The transparent comparator lets lookups take a string_view, and the sorted order is what
// HasKnownBelow relies on.
std::set<std::string, std::less<>>& KnownKeys() {
    static std::set<std::string, std::less<>> keys;
    return keys;
}

// Follows one object per dotted part: "center.base_url" finds "center" first, then "base_url"
// inside it. A missing part, or a value that is not an object where more parts follow, gives null.
const Json* Find(std::string_view key) {
    const Json* node = &Values();
    while (true) {
        size_t dot = key.find('.');
        std::string_view name = key.substr(0, dot);
        if (!node->is_object()) return nullptr;
        auto it = node->find(name);
        if (it == node->end()) return nullptr;
        node = &*it;
        if (dot == std::string_view::npos) return node;
        key.remove_prefix(dot + 1);
    }
}

template <class T, class Reader>
T Get(std::string_view key, T defaultValue, Reader read) {
    const Json* value = Find(key);
    if (!value) return defaultValue;
    // The reader fills a separate value, so a failed conversion cannot disturb the default.
    T out{};
    std::string why;
    if (read(*value, out, &why)) return out;
    log::Warning("setting \"" + std::string(key) + "\": " + why + "; using the default");
    return defaultValue;
}

bool HasKnownBelow(const std::string& path) {
    // The first key not less than "center." is one below "center" if there is any. The dot keeps a
    // key such as "centers" from matching.
    auto it = KnownKeys().lower_bound(path + ".");
    return it != KnownKeys().end() && it->starts_with(path + ".");
}

void CollectUnknown(const Json& node, const std::string& path, std::vector<std::string>& out) {
    for (const auto& [name, value] : node.items()) {
        std::string key = path.empty() ? name : path + "." + name;
        // A known key covers its whole value, so members of a known object are not examined.
        if (KnownKeys().contains(key)) continue;
        // With only "center.base_url" known, a "port" beside it is reported as "center.port",
        // while an object with nothing known below it is reported once by its own name.
        if (value.is_object() && HasKnownBelow(key))
            CollectUnknown(value, key, out);
        else
            out.push_back(key);
    }
}

}  // namespace

void Load(const std::filesystem::path& file) {
    std::string text;
    if (auto failed = ReadRegularFile(file, MaxFileBytes, text))
        throw SettingsError("cannot read the settings file " + file.string() + ": " + failed->message);
    std::string error;
    std::optional<Json> parsed = ParseJson(text, &error);
    if (!parsed) throw SettingsError("settings file " + file.string() + ": " + error);
    if (!parsed->is_object())
        throw SettingsError("settings file " + file.string() + " must hold a JSON object, not " +
                            parsed->type_name());
    // Reached only after all checks have passed, so a throw above leaves the earlier settings in
    // place.
    Values() = std::move(*parsed);
}

void Clear() { Values() = Json::object(); }

bool Has(std::string_view key) { return Find(key) != nullptr; }

std::string GetString(std::string_view key, std::string_view defaultValue) {
    return Get(key, std::string(defaultValue), AsString);
}

int GetInt(std::string_view key, int defaultValue) {
    return Get(key, defaultValue, [](const Json& v, int& out, std::string* why) {
        int32_t read = 0;
        if (!AsInt32(v, read, why)) return false;
        out = read;
        return true;
    });
}

double GetDouble(std::string_view key, double defaultValue) { return Get(key, defaultValue, AsDouble); }

bool GetBool(std::string_view key, bool defaultValue) { return Get(key, defaultValue, AsBool); }

void Known(std::string_view key) { KnownKeys().emplace(key); }

std::vector<std::string> UnknownKeys() {
    std::vector<std::string> unknown;
    CollectUnknown(Values(), "", unknown);
    return unknown;
}

void WarnUnknown() {
    for (const std::string& key : UnknownKeys()) log::Warning("unknown setting \"" + key + "\"");
}

}  // namespace eng::Settings
