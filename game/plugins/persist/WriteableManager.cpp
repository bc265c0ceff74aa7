#include "plugins/persist/WriteableManager.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "plugins/persist/TimeHelper.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// A lock held by another process or a full disk says nothing about the file itself; only a file
// that cannot serve as our database is moved aside.
bool Unusable(eng::StoreErrorKind kind) {
    return kind == eng::StoreErrorKind::NotADatabase || kind == eng::StoreErrorKind::Corrupt ||
           kind == eng::StoreErrorKind::CannotOpen;
}

fs::path FreeName(const fs::path& file) {
    std::string base = file.string() + ".damaged-" + std::to_string(TimeHelper::GetLocalTimeStamp(true));
    fs::path candidate = base;
    std::error_code ec;
    for (int n = 2; fs::exists(candidate, ec) || fs::exists(candidate.string() + "-wal", ec); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// Moves the file and its journal companions; the companions go first so that a fresh database at
// the old name can never pick up the damaged file's write-ahead log.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    fs::path aside = FreeName(file);
    std::error_code ec;
    for (const char* companion : {"-wal", "-shm"}) {
        fs::path from = file.string() + companion;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, aside.string() + companion, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
    }
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    return aside;
}

}  // namespace

WriteableManager::WriteableManager() : OpenDatabase<IWriteable>("WriteableManager") {}

fs::path WriteableManager::DatabasePath() { return eng::Platform::DataDir().string() + "/" + DB_PATH; }

std::optional<StoreStartError> WriteableManager::Open() {
    fs::path path = DatabasePath();
    StoreStartError notFound{"WriteableManager Error not found " + path.string(), 404};
    try {
        _db = eng::DocumentStore::Open(path);
        return std::nullopt;
    } catch (const eng::StoreError& e) {
        if (!Unusable(e.Kind())) {
            eng::log::Error(path.string() + ": " + e.what());
            return notFound;
        }
        std::string why;
        std::optional<fs::path> aside = MoveAside(path, why);
        if (!aside) {
            eng::log::Error(path.string() + " cannot be used (" + e.what() + ") and could not be moved aside: " + why);
            return notFound;
        }
        eng::log::Error(path.string() + " cannot be used (" + e.what() + "); moved it to " + aside->string() +
                        " and started a fresh database");
    }
    try {
        _db = eng::DocumentStore::Open(path);
        return std::nullopt;
    } catch (const eng::StoreError& e) {
        eng::log::Error(path.string() + ": " + e.what());
        return notFound;
    }
}

eng::Task<std::optional<StoreStartError>> WriteableManager::Start() { co_return Open(); }

void WriteableManager::Quit() { _db.reset(); }

}  // namespace game
