/*
 * Opens a regular file and serves its bytes from a read-only mapping or, when mmap fails, from a
 * string read in full. Only one of the two is filled, and a null _map is what sends Bytes() to the
 * copy. A file that cannot be opened leaves the object empty.
 */
#include "engine/core/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace eng {

MappedFile::MappedFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const size_t size = size_t(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            // The mapping outlives the descriptor, so closing fd below does not end it.
            _map = map;
            _size = size;
        } else {
            _copy.resize(size);
            size_t got = 0;
            while (got < size) {
                const ssize_t n = ::pread(fd, _copy.data() + got, size - got, off_t(got));
                if (n <= 0) break;
                got += size_t(n);
            }
            // A read error or a file that has shrunk ends the loop early; only bytes really read
            // are kept.
            _copy.resize(got);
        }
    }
    ::close(fd);
}

MappedFile::~MappedFile() { Release(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : _map(std::exchange(other._map, nullptr)), _size(std::exchange(other._size, 0)), _copy(std::move(other._copy)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Release();
        _map = std::exchange(other._map, nullptr);
        _size = std::exchange(other._size, 0);
        _copy = std::move(other._copy);
    }
    return *this;
}

void MappedFile::Release() {
    if (_map) ::munmap(_map, _size);
    _map = nullptr;
    _size = 0;
}

}  // namespace eng
