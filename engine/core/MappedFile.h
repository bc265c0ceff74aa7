#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

// A regular file's bytes, mapped read-only. Pages come from the disk as they are touched and
// stay shared with the system's file cache, so a large file that is read only in part (a font,
// of whose thousands of glyphs a screen uses a few dozen) costs the memory of the part read,
// and pages that were not touched lately can be dropped under memory pressure and read again.
// Where the system cannot map the file, its bytes are read into memory instead.
class MappedFile {
public:
    // Empty when `file` is missing, unreadable, empty or not a regular file (a FIFO or a device
    // is refused without blocking).
    explicit MappedFile(const std::filesystem::path& file);
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view Bytes() const { return _map ? std::string_view(static_cast<const char*>(_map), _size) : _copy; }
    bool Empty() const { return Bytes().empty(); }

private:
    void Release();

    void* _map = nullptr;
    size_t _size = 0;
    std::string _copy;  // the bytes, where the file could not be mapped
};

}  // namespace eng
