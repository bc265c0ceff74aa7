#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Keeping what a store cannot use instead of deleting it: a damaged database, a log that stops
// short, a record that cannot be read. Everything goes beside the file it came from, under a name
// that says why and when ("Data.db.damaged-1767225600"), and never replaces anything.
namespace eng::Aside {

// "<file>.<why>-<local time stamp in seconds>", with "-2", "-3" … added while that name, or its
// "-wal" or "-shm" companion, is taken.
std::filesystem::path FreeName(const std::filesystem::path& file, std::string_view why);

// Moves `file` and its "-wal" and "-shm" companions to FreeName(file, why). The companions go first,
// so that a fresh database at the old name can never pick up the old one's log. Each entry is moved
// as what it is: a symbolic link is moved as a link, never the file it points at. Empty (and `error`
// says why) when a rename fails.
std::optional<std::filesystem::path> Move(const std::filesystem::path& file, std::string_view why,
                                          std::string& error);

// A "-wal" or "-shm" companion of `file` that is not a regular file (a symbolic link, dangling or
// not, a folder, a FIFO) can never be the database's own: SQLite refuses to open the database
// beside it. Such an entry is moved aside by itself, the database stays, and each move is logged.
void ClearStrangeCompanions(const std::filesystem::path& file);

// Writes `bytes` to a new file FreeName(besides, why); never follows or replaces an existing entry.
// Empty (and `error` says why) when it cannot be written.
std::optional<std::filesystem::path> Copy(const std::filesystem::path& besides, std::string_view why,
                                          std::string_view bytes, std::string& error);

}  // namespace eng::Aside
