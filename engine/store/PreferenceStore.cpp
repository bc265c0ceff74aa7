/*
 * Keeps preferences as typed values in a map that the getters and setters work on, backed by an
 * SQLite table that is read once at opening and written only by Save. A change leaves its key in a
 * set of dirty keys; Save walks that set in one transaction, and a dirty key missing from the map
 * means its row is to be deleted. OpenOrReplace settles on the file, a fresh file or a store with
 * no file, and names the store so that its outcomes go to SaveState.
 */
#include "engine/store/PreferenceStore.h"

#include <limits>
#include <optional>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/store/Aside.h"
#include "engine/store/SaveState.h"
#include "engine/store/SqliteFile.h"

namespace eng {

namespace {

// Stamped into a new database and compared at each later open: a file that already has tables but
// another id is refused as NotADatabase.
constexpr uint32_t kApplicationId = 0x4C4B4650;  // "LKFP"
constexpr int kSchemaVersion = 1;
// No declared type on `value`, so SQLite keeps each value's own type (integer, real or text).
constexpr const char* kSchema = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

}  // namespace

PreferenceStore& PreferenceStore::Main() {
    static std::unique_ptr<PreferenceStore> main = OpenOrReplace(Platform::DataDir() / "prefs.db");
    return *main;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenOrReplace(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    std::unique_ptr<PreferenceStore> store;
    std::string why;
    try {
        store = std::make_unique<PreferenceStore>(file);
    } catch (const StoreError& e) {
        // These kinds tell of access to the file, not of bad content, so it stays in place; the
        // other kinds lead to the move aside below.
        if (e.Kind() == StoreErrorKind::ReadOnly || e.Kind() == StoreErrorKind::Io ||
            e.Kind() == StoreErrorKind::Locked) {
            // Locked, or on a disk that cannot be written: this run plays on a copy of what is there.
            store = std::make_unique<PreferenceStore>();
            // Only the values outlive this block: the store's own _file stays null, so a later
            // Save with changes answers false. A failure here is logged and goes no further.
            try {
                SqliteFile copy(SqliteFile::InMemory{}, file, kApplicationId, kSchemaVersion, kSchema);
                store->Load(copy);
            } catch (const StoreError& inner) {
                log::Error(std::string("preferences start empty: ") + inner.what());
            }
            why = std::string(e.what()) + "; preferences are kept in memory for this run";
        } else {
            std::string error;
            std::optional<std::filesystem::path> aside = Aside::Move(file, "damaged", error);
            try {
                // Thrown to the handler just below, so a failed move and a failed fresh file both
                // end in an empty store in memory.
                if (!aside) throw StoreError(StoreErrorKind::CannotOpen, "it could not be moved aside: " + error);
                log::Error(file.string() + " cannot be used (" + e.what() + "); moved it to " + aside->string() +
                           " and started a fresh one");
                store = std::make_unique<PreferenceStore>(file);
            } catch (const StoreError& fresh) {
                store = std::make_unique<PreferenceStore>();
                why = std::string(e.what()) + " (" + fresh.what() + "); preferences are kept in memory for this run";
            }
        }
    }
    // Set only here, so a store built directly through a constructor never reports to SaveState.
    store->_reportAs = name;
    if (!why.empty()) SaveState::Main().Failed(name, why);
    return store;
}

PreferenceStore::PreferenceStore(const std::filesystem::path& file)
    : _file(std::make_unique<SqliteFile>(file, kApplicationId, kSchemaVersion, kSchema)) {
    Load(*_file);
}

// Defaulted here rather than in the header, where SqliteFile is only declared and unique_ptr could
// not delete it.
PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() = default;

// Fills the map without touching _dirty, so freshly loaded values do not count as unsaved.
void PreferenceStore::Load(SqliteFile& file) {
    SqliteStatement all(file, "SELECT key, value FROM prefs");
    while (all.Step("reading preferences")) {
        // Copied, because SQLite's column text is valid only until the next step.
        std::string key(all.ColumnText(0));
        switch (all.ColumnType(1)) {
            case SQLITE_INTEGER: {
                int64_t v = all.ColumnInt(1);
                // Checked before narrowing: 3000000000 is above the int maximum 2147483647, so it
                // is skipped and its getter gives the default.
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                    log::Warning("preference \"" + key + "\" holds " + std::to_string(v) + ", too large; ignored");
                    break;
                }
                _values.emplace(std::move(key), int(v));
                break;
            }
            case SQLITE_FLOAT: _values.emplace(std::move(key), float(all.ColumnDouble(1))); break;
            case SQLITE_TEXT: _values.emplace(std::move(key), std::string(all.ColumnText(1))); break;
            default: log::Warning("preference \"" + key + "\" holds no int, float or text; ignored"); break;
        }
    }
}

template <class T>
const T* PreferenceStore::Find(std::string_view key) const {
    auto it = _values.find(key);
    // get_if gives null for a value of another type, so a mismatch looks like a missing key to the
    // getters.
    return it == _values.end() ? nullptr : std::get_if<T>(&it->second);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const int* v = Find<int>(key);
    return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

void PreferenceStore::Set(std::string_view key, Value value) {
    auto it = _values.find(key);
    if (it == _values.end())
        _values.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    // Marked even when the new value equals the old one. The lookup takes the view as it is, so a
    // key already dirty costs no new string.
    if (!_dirty.contains(key)) _dirty.emplace(key);
}

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool PreferenceStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    // An absent key needs no row deleted, or its deletion is already in _dirty.
    if (it == _values.end()) return;
    _values.erase(it);
    if (!_dirty.contains(key)) _dirty.emplace(key);
}

bool PreferenceStore::Save() {
    // With nothing pending the answer is true, file or not, and SaveState hears nothing.
    if (_dirty.empty()) return true;
    if (!_file) {
        if (!_reportAs.empty()) SaveState::Main().Failed(_reportAs, "preferences are kept in memory for this run");
        return false;
    }
    try {
        _file->Writing([this] { Write(); });
    } catch (const StoreError& e) {
        if (_reportAs.empty())
            log::Error(std::string("preferences not saved: ") + e.what());
        else
            SaveState::Main().Failed(_reportAs, e.what());
        return false;
    }
    // Reached only after Write has committed; after a failure the keys stay dirty and the next
    // Save writes them all again.
    _dirty.clear();
    if (!_reportAs.empty()) SaveState::Main().Saved(_reportAs);
    return true;
}

// If a statement throws, the transaction's destructor rolls back, so the file never holds half of
// the changes.
void PreferenceStore::Write() {
    SqliteTransaction tx(*_file);
    SqliteStatement put(*_file, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?, ?)");
    SqliteStatement remove(*_file, "DELETE FROM prefs WHERE key = ?");
    for (const std::string& key : _dirty) {
        auto it = _values.find(key);
        if (it == _values.end()) {
            StatementUse use(remove);
            use->Bind(1, key).Run("deleting a preference");
            continue;
        }
        StatementUse use(put);
        // Text is bound without a copy, so neither _dirty nor _values may change while this loop
        // runs.
        use->Bind(1, key);
        if (auto* i = std::get_if<int>(&it->second)) use->Bind(2, int64_t(*i));
        else if (auto* f = std::get_if<float>(&it->second)) use->Bind(2, double(*f));
        else use->Bind(2, std::get<std::string>(it->second));
        use->Run("saving a preference");
    }
    tx.Commit();
}

}  // namespace eng
