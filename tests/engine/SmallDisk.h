#pragma once
// A small RAM disk of its own (tmpfs) for tests of a full or read-only disk; it needs the right to
// mount, so a test first asks Ready() and skips with Why() when it is missing.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ScratchDir.h"

class SmallDisk {
public:
    explicit SmallDisk(size_t bytes) {
        std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (mount("tmpfs", _dir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            _mounted = true;
        else
            _why = std::string("cannot mount a tmpfs (") + std::strerror(errno) + "); run as root to test this";
    }
    ~SmallDisk() {
        if (_mounted) umount2(_dir.Path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Ready() const { return _mounted; }
    const std::string& Why() const { return _why; }
    const std::filesystem::path& Path() const { return _dir.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return _dir.Path() / name; }

    bool SetReadOnly(bool readOnly) {
        unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
        return mount("tmpfs", _dir.Path().c_str(), "tmpfs", flags, nullptr) == 0;
    }

    // Fills what room is left with the file "filler"; Free() gives it back.
    void Fill() {
        std::ofstream out(Path() / "filler", std::ios::binary);
        const std::string block(4096, '\0');
        while (out.write(block.data(), std::streamsize(block.size())) && out.flush()) {
        }
    }
    void Free() {
        std::error_code ec;
        std::filesystem::remove(Path() / "filler", ec);
    }

private:
    ScratchDir _dir;
    bool _mounted = false;
    std::string _why;
};
