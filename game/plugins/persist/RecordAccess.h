#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/Aside.h"
#include "engine/store/SaveState.h"
#include "plugins/persist/IWriteable.h"

namespace game {

// The name the player's database reports its saves under.
inline constexpr std::string_view kRecordStoreName = "Data.db";

// Writes the whole record. A write the file cannot take (a full disk, a read-only file) is kept and
// goes out first with the next one, so play goes on with the live record; the save state hears of
// every outcome, and says it once when saving stops and once when it works again.
template <class R>
bool SaveRecord(Collection<R>& collection, const R& record) {
    try {
        if (collection.Put(record)) {
            eng::SaveState::Main().Saved(kRecordStoreName);
            return true;
        }
        eng::SaveState::Main().Failed(kRecordStoreName, collection.Db().LastFailure());
    } catch (const eng::StoreError& e) {
        eng::SaveState::Main().Failed(kRecordStoreName, e.what());
    }
    return false;
}

// Before a stored record is replaced or repaired, its bytes as found go to a file beside the
// database, so that nothing the player had is gone without a trace. The answer, for the log line
// that tells of the repair, names that file.
inline std::string KeepStoredCopy(eng::DocumentStore& db, const std::string& collection) {
    std::optional<std::string> bytes;
    std::string error;
    try {
        bytes = db.RawById(collection, 1);
    } catch (const eng::StoreError& e) {
        error = e.what();
    }
    if (bytes) {
        std::optional<std::filesystem::path> copy = eng::Aside::Copy(db.Path(), collection + "-1.damaged", *bytes, error);
        if (copy) return " (the record as found is kept in " + copy->string() + ")";
    }
    return " (the record as found could not be kept: " + error + ")";
}

// Get-or-create of a record service: the stored record with id 1 when there is one (each field
// repaired where it is missing or bad, one log line per field, and the repaired record written
// back), otherwise the defaults, which are stored at once. A collection without a document 1, or
// whose document cannot be read, counts as missing. A record that is repaired or replaced is
// copied aside first.
template <class R>
R LoadOrCreate(IWriteable& store, Collection<R>& collection) {
    bool existed = store.GetCollection(R::CollectionName, collection);
    std::vector<FieldIssue> repairs;
    std::optional<R> stored;
    if (existed) {
        try {
            stored = collection.FindById(1, repairs);
        } catch (const eng::StoreError& e) {
            if (e.Kind() != eng::StoreErrorKind::Corrupt) throw;
            eng::log::Error(collection.Name() + ": the stored record cannot be read (" + e.what() +
                            "); starting from the defaults" + KeepStoredCopy(store.Db(), collection.Name()));
        }
    }
    if (!stored) {
        R fresh{};
        SaveRecord(collection, fresh);
        return fresh;
    }
    if (repairs.empty()) return *stored;
    const std::string kept = KeepStoredCopy(store.Db(), collection.Name());
    for (size_t i = 0; i < repairs.size(); ++i)
        eng::log::Error("Data.db: " + repairs[i].Line() + (i == 0 ? kept : std::string()));
    SaveRecord(collection, *stored);
    return *stored;
}

}  // namespace game
