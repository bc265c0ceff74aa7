/*
 * Reads and writes whole files through POSIX calls, returning nullopt on success and a FileError
 * otherwise. WriteFileSafely looks at the path without following a link, then hands a regular or
 * missing file to Replace, which goes through a temporary file, and anything else to WriteThrough,
 * which writes into what is there. Both send their bytes through WriteAll, and Fd closes the
 * descriptor on early returns.
 */
#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

FileError Errno(const char* what) { return {std::string(what) + ": " + std::strerror(errno), errno}; }

FileError Refused(std::string message) { return {std::move(message), 0}; }

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

class Fd {
public:
    explicit Fd(int fd) : _fd(fd) {}
    ~Fd() {
        if (_fd >= 0) ::close(_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return _fd; }
    // Closes now; false when the close reports a failed write.
    bool Close() {
        int fd = _fd;
        // Cleared before the close, so the destructor cannot close the same number again after it
        // has been reused.
        _fd = -1;
        return ::close(fd) == 0;
    }

private:
    int _fd;
};

// One write may take only part of the text: if 4 of 10 bytes go out, the loop goes on with the
// other 6. On false, errno holds the reason.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        text.remove_prefix(size_t(n));
    }
    return true;
}

std::optional<FileError> Replace(const std::filesystem::path& file, std::string_view text) {
    // In the same folder, so the rename stays within one filesystem.
    std::string temp = file.string() + ".tmp";
    // Whatever stands at the temporary name goes; a link there must not lead the write elsewhere.
    ::unlink(temp.c_str());
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.Get() < 0) return Errno("cannot create the file beside it");
    bool ok = WriteAll(fd.Get(), text) && ::fsync(fd.Get()) == 0;
    int error = errno;
    ok = fd.Close() && ok;
    if (ok && ::rename(temp.c_str(), file.c_str()) == 0) return std::nullopt;
    if (ok) error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return Errno("cannot write");
}

std::optional<FileError> WriteThrough(const std::filesystem::path& file, std::string_view text) {
    struct stat info {};
    // stat follows links where the caller's lstat did not, so an entry that was just seen but is
    // now ENOENT is a link without a target.
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return Refused("a link to nothing");
        return Errno("cannot look at it");
    }
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))
        return Refused(std::string("it is ") + KindOf(info.st_mode) + ", not a file to write");
    // Without blocking: a FIFO nobody reads fails at once instead of waiting for a reader.
    int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (S_ISREG(info.st_mode) ? O_TRUNC : 0);
    Fd fd(::open(file.c_str(), flags));
    if (fd.Get() < 0) {
        if (errno == ENXIO) return Refused("it is a FIFO nobody reads");
        return Errno("cannot open");
    }
    int mode = ::fcntl(fd.Get(), F_GETFL);
    // Only the open had to be non-blocking; left on, a full FIFO would fail the write with EAGAIN,
    // which WriteAll does not retry.
    if (mode >= 0) ::fcntl(fd.Get(), F_SETFL, mode & ~O_NONBLOCK);
    bool ok = WriteAll(fd.Get(), text);
    int error = errno;
    // A failed close counts only if the writes succeeded, so the first error is the one reported.
    if (!fd.Close() && ok) {
        ok = false;
        error = errno;
    }
    if (ok) return std::nullopt;
    errno = error;
    return Errno("cannot write");
}

}  // namespace

std::optional<FileError> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes, std::string& text) {
    text.clear();
    Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) return Errno("cannot open");
    struct stat info {};
    // Asks the open descriptor, not the path, so the file judged is the one read.
    if (::fstat(fd.Get(), &info) != 0) return Errno("cannot look at it");
    if (!S_ISREG(info.st_mode)) return Refused(std::string("it is ") + KindOf(info.st_mode) + ", not a file");
    if (uintmax_t(info.st_size) > maxBytes)
        return Refused("larger than " + std::to_string(maxBytes) + " bytes");
    text.reserve(size_t(info.st_size));
    char buffer[16 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Errno("cannot read");
        if (n == 0) break;
        // The file may grow while it is read.
        if (text.size() + size_t(n) > maxBytes) return Refused("larger than " + std::to_string(maxBytes) + " bytes");
        text.append(buffer, size_t(n));
    }
    return std::nullopt;
}

std::optional<FileError> WriteFileSafely(const std::filesystem::path& file, std::string_view text) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno != ENOENT) return Errno("cannot look at it");
        return Replace(file, text);
    }
    // A link to a regular file is not itself regular here, so it goes to WriteThrough and the link
    // survives.
    if (S_ISREG(info.st_mode)) return Replace(file, text);
    return WriteThrough(file, text);
}

}  // namespace eng
