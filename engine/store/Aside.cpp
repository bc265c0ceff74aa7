/*
 * Sets files aside under a name made from the original path, a reason and a local time stamp.
 * FreeName picks the name, Move renames a database with its companions, ClearStrangeCompanions
 * renames single odd entries, and Copy writes bytes to a new file. Failures come back as text or
 * go to the log rather than as exceptions from the file system calls.
 */
#include "engine/store/Aside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/core/Log.h"

namespace eng::Aside {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm"};

// Seconds since 1970 on the local wall clock, as the game's other local stamps count them.
int64_t LocalStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The zone's offset turns UTC seconds into local ones: at one hour east, 1000 becomes 4600.
    return int64_t(now) + int64_t(local.tm_gmtoff);
}

// Whether anything at all stands at `path`, a dangling link included.
bool Taken(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

const char* Kind(fs::file_type type) {
    switch (type) {
        case fs::file_type::symlink: return "a symbolic link";
        case fs::file_type::directory: return "a folder";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::block:
        case fs::file_type::character: return "a device";
        default: return "not a regular file";
    }
}

}  // namespace

fs::path FreeName(const fs::path& file, std::string_view why) {
    std::string base = file.string() + "." + std::string(why) + "-" + std::to_string(LocalStamp());
    fs::path candidate = base;
    auto taken = [](const fs::path& p) {
        return Taken(p) || Taken(p.string() + kCompanions[0]) || Taken(p.string() + kCompanions[1]);
    };
    // The plain name counts as the first, so with it and "-2" taken the result ends in "-3".
    for (int n = 2; taken(candidate); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

std::optional<fs::path> Move(const fs::path& file, std::string_view why, std::string& error) {
    fs::path aside = FreeName(file, why);
    std::error_code ec;
    for (const char* companion : kCompanions) {
        fs::path from = file.string() + companion;
        if (!Taken(from)) continue;
        // rename() moves the entry itself, so a link goes as a link.
        fs::rename(from, aside.string() + companion, ec);
        // Stopping here leaves the database itself at its old name, since it is moved last.
        if (ec) {
            error = from.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    fs::rename(file, aside, ec);
    if (ec) {
        error = file.string() + ": " + ec.message();
        return std::nullopt;
    }
    return aside;
}

void ClearStrangeCompanions(const fs::path& file) {
    for (const char* companion : kCompanions) {
        fs::path entry = file.string() + companion;
        std::error_code ec;
        fs::file_type type = fs::symlink_status(entry, ec).type();
        // A regular companion may hold the database's own log, so it has to stay.
        if (type == fs::file_type::not_found || type == fs::file_type::regular) continue;
        fs::path aside = FreeName(entry, "strange");
        fs::rename(entry, aside, ec);
        if (ec)
            log::Error(entry.string() + " is " + Kind(type) + " and could not be moved aside: " + ec.message());
        else
            log::Warning(entry.string() + " is " + Kind(type) + ", not the database's own; moved it to " +
                         aside.string());
    }
}

std::optional<fs::path> Copy(const fs::path& besides, std::string_view why, std::string_view bytes,
                             std::string& error) {
    fs::path target = FreeName(besides, why);
    // O_EXCL makes the open fail if an entry has appeared since the name was chosen.
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = target.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // A signal that arrives before anything is written is no failure; the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        // Bytes remain at this point, so 0 means no progress. It sets no errno and is reported as
        // a full disk.
        if (n <= 0) {
            error = target.string() + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            close(fd);
            unlink(target.c_str());
            return std::nullopt;
        }
        done += size_t(n);
    }
    // Some file systems report a failed write only at close, so the copy counts as written only
    // after this succeeds.
    if (close(fd) != 0) {
        error = target.string() + ": " + std::strerror(errno);
        unlink(target.c_str());
        return std::nullopt;
    }
    return target;
}

}  // namespace eng::Aside
