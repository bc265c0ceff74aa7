#include "plugins/persist/WriteableManager.h"

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/store/Aside.h"
#include "engine/store/SaveState.h"
#include "plugins/persist/RecordAccess.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// A lock held by another process or a full disk says nothing about the file itself; only a file
// that cannot serve as our database is moved aside.
bool Unusable(eng::StoreErrorKind kind) {
    return kind == eng::StoreErrorKind::NotADatabase || kind == eng::StoreErrorKind::Corrupt ||
           kind == eng::StoreErrorKind::CannotOpen;
}

}  // namespace

WriteableManager::WriteableManager() : OpenDatabase<IWriteable>("WriteableManager") {}

fs::path WriteableManager::DatabasePath() { return eng::Platform::DataDir().string() + "/" + DB_PATH; }

std::optional<StoreStartError> WriteableManager::Open() {
    fs::path path = DatabasePath();
    StoreStartError notFound{"WriteableManager Error not found " + path.string(), 404};
    std::string why;
    for (int attempt = 1;; ++attempt) {
        try {
            _db = eng::DocumentStore::Open(path);
            return std::nullopt;
        } catch (const eng::StoreError& e) {
            why = e.what();
            // An input/output error (a full disk) may pass; when it does not, play goes on in memory
            // as on a disk that cannot be written.
            if (e.Kind() == eng::StoreErrorKind::Io && attempt == 1) continue;
            if (e.Kind() == eng::StoreErrorKind::ReadOnly || e.Kind() == eng::StoreErrorKind::Io)
                return InMemory(path, why, true);
            if (!Unusable(e.Kind())) {
                eng::log::Error(path.string() + ": " + why);
                return notFound;
            }
            break;
        }
    }
    std::string error;
    std::optional<fs::path> aside = eng::Aside::Move(path, "damaged", error);
    if (!aside)
        return InMemory(path, path.string() + " cannot be used (" + why + ") and could not be moved aside: " + error,
                        false);
    eng::log::Error(path.string() + " cannot be used (" + why + "); moved it to " + aside->string() +
                    " and started a fresh database");
    try {
        _db = eng::DocumentStore::Open(path);
        return std::nullopt;
    } catch (const eng::StoreError& e) {
        if (e.Kind() == eng::StoreErrorKind::ReadOnly || e.Kind() == eng::StoreErrorKind::Io)
            return InMemory(path, e.what(), false);
        eng::log::Error(path.string() + ": " + e.what());
        return notFound;
    }
}

std::optional<StoreStartError> WriteableManager::InMemory(const fs::path& path, const std::string& why, bool copy) {
    std::error_code ec;
    std::string start = copy && fs::exists(path, ec) ? "a copy of what it holds" : "the defaults";
    try {
        _db = eng::DocumentStore::InMemory(path, copy);
    } catch (const eng::StoreError& e) {
        // What the file holds cannot be read either: play starts from the defaults.
        start = std::string("the defaults, as the file cannot be read (") + e.what() + ")";
        _db = eng::DocumentStore::InMemory(path, false);
    }
    eng::SaveState::Main().Failed(kRecordStoreName, why + "; progress is kept in memory for this run, from " + start);
    return std::nullopt;
}

eng::Task<std::optional<StoreStartError>> WriteableManager::Start() { co_return Open(); }

void WriteableManager::Quit() {
    if (_db && _db->PendingWrites() > 0) {
        if (_db->Flush())
            eng::SaveState::Main().Saved(kRecordStoreName);
        else
            eng::log::Error(DatabasePath().string() + ": the last changes could not be saved: " + _db->LastFailure());
    }
    _db.reset();
}

}  // namespace game
