#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "plugins/persist/IWriteable.h"

namespace game {

// Writes the whole record. A failed write (a full disk, say) is logged and play goes on with the
// live record, which the next successful write stores whole.
template <class R>
void SaveRecord(Collection<R>& collection, const R& record) {
    try {
        if (!collection.Update(record)) collection.Insert(record);
    } catch (const eng::StoreError& e) {
        eng::log::Error(collection.Name() + ": the record could not be saved: " + e.what());
    }
}

// Get-or-create of a record service: the stored record with id 1 when there is one (each field
// repaired where it is missing or bad, one log line per field, and the repaired record written
// back), otherwise the defaults, which are stored at once. A collection without a document 1, or
// whose document cannot be decoded, counts as missing.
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
                            "); starting from the defaults");
        }
    }
    if (!stored) {
        R fresh{};
        SaveRecord(collection, fresh);
        return fresh;
    }
    for (const FieldIssue& repair : repairs) eng::log::Error("Data.db: " + repair.Line());
    if (!repairs.empty()) SaveRecord(collection, *stored);
    return *stored;
}

}  // namespace game
