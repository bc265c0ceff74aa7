/*
 * Opens the packaged database through a temporary copy. Start reads the packaged file whole,
 * writes its bytes to a fresh temporary file and opens that; a failed step comes back as the 404
 * error. Quit closes the database and removes the copy, and the destructor runs it too.
 */
#include "plugins/persist/ReadOnlyManager.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace game {

namespace fs = std::filesystem;

ReadOnlyManager::ReadOnlyManager() : OpenDatabase<IReadOnly>("ReadOnlyManager") {}

ReadOnlyManager::~ReadOnlyManager() { Quit(); }

fs::path ReadOnlyManager::PackagedPath() { return eng::Platform::AssetsDir() / DB_PATH; }

eng::Task<std::optional<StoreStartError>> ReadOnlyManager::Start() {
    fs::path path = PackagedPath();
    StoreStartError notFound{"ReadOnlyManager Error not found " + path.string(), 404};
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        eng::log::Info("ReadOnlyManager: no packaged database at " + path.string());
        co_return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) co_return notFound;

    std::string pattern = (fs::temp_directory_path(ec) / "linkfall-packaged-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) co_return notFound;
    // mkstemp has created the file and put its real name into pattern, so the descriptor can go;
    // the stream below reopens the file by name.
    close(fd);
    _copy = pattern;
    {
        std::ofstream out(_copy, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            RemoveCopy();
            co_return notFound;
        }
    }
    try {
        _db = eng::DocumentStore::Open(_copy);
    } catch (const eng::StoreError& e) {
        eng::log::Error(path.string() + ": " + e.what());
        RemoveCopy();
        co_return notFound;
    }
    co_return std::nullopt;
}

void ReadOnlyManager::RemoveCopy() {
    if (_copy.empty()) return;
    std::error_code ec;
    // The database may leave side files next to the copy; one that does not exist is no error
    // here.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(_copy.string() + suffix, ec);
    _copy.clear();
}

void ReadOnlyManager::Quit() {
    // Closed first, so that the files are no longer in use when they are removed.
    _db.reset();
    RemoveCopy();
}

}  // namespace game
