#pragma once
#include <filesystem>
#include <optional>

#include "plugins/persist/IReadOnly.h"
#include "plugins/persist/OpenDatabase.h"
#include "plugins/persist/StoreStart.h"

namespace game {

// The database packaged with the application. The packaged file is never opened in place (an
// installed copy may be read-only, and opening would add journal files beside it): its bytes are
// copied to a private temporary file, which is opened and removed again on Quit.
class ReadOnlyManager : public OpenDatabase<IReadOnly>, public IReadOnlyInternal {
public:
    static constexpr const char* DB_PATH = "Data.db";

    ReadOnlyManager();
    ~ReadOnlyManager() override;

    // No packaged file is not an error: the store then has no database, and says so in the log.
    eng::Task<std::optional<StoreStartError>> Start() override;
    void Quit() override;

    static std::filesystem::path PackagedPath();

private:
    void RemoveCopy();
    std::filesystem::path _copy;
};

}  // namespace game
