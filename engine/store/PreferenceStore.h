#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/store/StoreError.h"

namespace eng {

class SqliteFile;

// Int, float and text values by key. Reads and writes work on memory; Save() writes the changes
// since the last Save in one transaction, and once it returns true they survive an application
// crash. A value read with the getter of another type gives the default, as a missing key does.
class PreferenceStore {
public:
    // "prefs.db" in the data folder, opened on first use with OpenOrReplace.
    static PreferenceStore& Main();
    // Opens or creates `file`, never failing: a damaged file is moved aside (with its companions,
    // both names logged) and a fresh one takes its place; a file that cannot be written is read into
    // memory, and this run keeps its values there. Its saves are reported to SaveState under the
    // file's name.
    static std::unique_ptr<PreferenceStore> OpenOrReplace(const std::filesystem::path& file);

    // Opens or creates `file`; throws StoreError as DocumentStore::Open does.
    explicit PreferenceStore(const std::filesystem::path& file);
    // A store with no file, whose Save() always fails.
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Writes the pending changes. False (logged, changes kept pending for the next Save) when the
    // file cannot be written.
    bool Save();
    bool HasUnsavedChanges() const { return !_dirty.empty(); }

private:
    using Value = std::variant<int, float, std::string>;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Map = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

    void Load(SqliteFile& file);
    void Write();
    void Set(std::string_view key, Value value);
    template <class T>
    const T* Find(std::string_view key) const;

    std::unique_ptr<SqliteFile> _file;
    std::string _reportAs;  // the name its saves are reported under; none when empty
    Map _values;
    std::unordered_set<std::string, Hash, std::equal_to<>> _dirty;  // set or deleted since the last Save
};

}  // namespace eng
