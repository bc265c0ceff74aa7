#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace eng {

// What a write-ahead log left by an earlier run holds, read before SQLite opens the database.
// SQLite replays a log up to its first frame that fails its checksum and silently drops the rest,
// so a damaged log would otherwise lose its newest commits without a word.
struct WalCheck {
    // The log stops short: a frame of the current log fails its checksum, the file ends inside a
    // frame, or its header is unreadable while frames follow. A log that simply ends, or whose
    // later frames belong to an earlier, already checkpointed log, is whole.
    bool damaged = false;
    std::string why;          // when damaged: where and how, for the log
    int64_t commitsKept = 0;  // commits SQLite will replay
    int64_t framesLost = 0;   // frames of the current log after the damage

    static WalCheck Of(const std::filesystem::path& wal);
};

}  // namespace eng
