#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct FileError {
    std::string message;  // says what is wrong, without the file's name
    int code = 0;         // the errno of a failed call; 0 when the file was refused for what it is
};

// Reads the whole of `file` into `text`. Only a regular file of at most `maxBytes` is read: the
// file is opened without blocking and judged by what it is before a byte is read, so a FIFO, a
// device or a folder given in its place is refused at once instead of hanging or reading forever.
std::optional<FileError> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes, std::string& text);

// Makes `text` the content of `file`. A regular or missing file is replaced whole: written to
// NAME.tmp beside it, flushed to the disk, renamed over it, so a crash leaves the old or the new
// file, never half of one. Anything else that stands there is never replaced: a FIFO that someone
// reads, a character device (a terminal, /dev/null) or a symbolic link to either or to a regular
// file is written directly; a folder, a socket, a block device, a FIFO nobody reads or a dangling
// link is refused. Every write is checked, the closing one too.
std::optional<FileError> WriteFileSafely(const std::filesystem::path& file, std::string_view text);

}  // namespace eng
