#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "plugins/persist/IWriteable.h"
#include "plugins/persist/OpenDatabase.h"
#include "plugins/persist/StoreStart.h"

namespace game {

// The player's database. A file that is not a usable database is never deleted: it is moved aside
// to "Data.db.damaged-<local time stamp>" and play goes on with a fresh one, so the records start
// from their defaults instead of the game starting without any. A file or folder that cannot be
// written (a read-only disk) is read into memory, and play goes on there: the save state says
// that progress is not kept.
class WriteableManager : public OpenDatabase<IWriteable>, public IWriteableInternal {
public:
    static constexpr const char* DB_PATH = "Data.db";

    WriteableManager();

    eng::Task<std::optional<StoreStartError>> Start() override;
    void Quit() override;
    // What Start does, without a task (the save options run before the main loop).
    std::optional<StoreStartError> Open();

    // The persistent-data folder text-concatenated with "/Data.db".
    static std::filesystem::path DatabasePath();

private:
    std::optional<StoreStartError> InMemory(const std::filesystem::path& path, const std::string& why, bool copy);
};

}  // namespace game
