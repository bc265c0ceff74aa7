#include "engine/store/WalCheck.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace eng {

namespace {

// The write-ahead log's layout, as SQLite's file format documents it: a 32-byte header, then frames
// of a 24-byte header and one page each. Header and frame fields are big-endian; the checksums run
// over 32-bit words in the byte order the magic number names.
constexpr size_t kHeader = 32, kFrameHeader = 24;
constexpr uint32_t kMagic = 0x377f0682;

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

struct Checksum {
    uint32_t s0 = 0, s1 = 0;
    bool bigEndian = true;
    void Add(const uint8_t* data, size_t size) {
        for (size_t i = 0; i + 8 <= size; i += 8) {
            uint32_t a = bigEndian ? Big32(data + i) : Little32(data + i);
            uint32_t b = bigEndian ? Big32(data + i + 4) : Little32(data + i + 4);
            s0 += a + s1;
            s1 += b + s0;
        }
    }
    bool Matches(const uint8_t* stored) const { return Big32(stored) == s0 && Big32(stored + 4) == s1; }
};

bool PowerOfTwoPage(uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frames the shared-memory index of a killed run says the log holds beyond what is already in
// the database file: its header (two equal copies of 48 bytes, native byte order) gives the last
// valid frame, its checkpoint record the frames already copied back.
int64_t IndexedFramesNotInFile(const std::filesystem::path& wal) {
    std::string name = wal.string();
    const std::vector<uint8_t> shm = ReadAll(name.substr(0, name.size() - 4) + "-shm");
    if (shm.size() < 136 || std::memcmp(shm.data(), shm.data() + 48, 48) != 0) return 0;
    uint32_t version = 0, maxFrame = 0, backfilled = 0;
    std::memcpy(&version, shm.data(), 4);
    std::memcpy(&maxFrame, shm.data() + 16, 4);
    std::memcpy(&backfilled, shm.data() + 96, 4);
    if (version != 3007000 || shm[12] != 1 || backfilled > maxFrame) return 0;
    return int64_t(maxFrame) - int64_t(backfilled);
}

}  // namespace

WalCheck WalCheck::Of(const std::filesystem::path& wal) {
    WalCheck result;
    const std::vector<uint8_t> bytes = ReadAll(wal);
    auto damaged = [&](std::string why, int64_t lost) {
        result.damaged = true;
        result.why = std::move(why);
        result.framesLost = lost;
        return result;
    };
    if (bytes.size() < kHeader) {
        // An empty log is what a checkpoint leaves, unless the index still lists frames in it.
        const int64_t listed = IndexedFramesNotInFile(wal);
        if (listed > 0) return damaged("the log is cut short of the " + std::to_string(listed) + " frames its index lists", listed);
        return bytes.empty() ? result : damaged("the log is cut inside its header", 0);
    }
    const uint8_t* h = bytes.data();
    const uint32_t magic = Big32(h), pageSize = Big32(h + 8);
    Checksum sum;
    sum.bigEndian = (magic & 1) != 0;
    sum.Add(h, 24);
    const bool headerGood = (magic & ~1u) == kMagic && PowerOfTwoPage(pageSize) && sum.Matches(h + 24);
    if (!headerGood) {
        // Without a readable header nothing after it can be replayed.
        return bytes.size() > kHeader ? damaged("the log's header is damaged", 0) : result;
    }
    const uint32_t salt1 = Big32(h + 16), salt2 = Big32(h + 20);
    const size_t frameSize = kFrameHeader + pageSize;
    size_t at = kHeader;
    int64_t frame = 0, commits = 0;
    // This log's frames from `from` on, which SQLite will not replay.
    auto ours = [&](size_t from) {
        int64_t n = 0;
        for (size_t p = from; p + 16 <= bytes.size(); p += frameSize)
            if (Big32(bytes.data() + p + 8) == salt1 && Big32(bytes.data() + p + 12) == salt2) ++n;
        return n;
    };
    while (at + frameSize <= bytes.size()) {
        const uint8_t* f = bytes.data() + at;
        if (Big32(f + 8) != salt1 || Big32(f + 12) != salt2) {
            // An earlier log's leftovers follow the current log's frames and never come first or
            // in between: the log is written from its start again after each checkpoint.
            const int64_t lost = frame == 0 ? 1 + ours(at + frameSize) : ours(at + frameSize);
            result.commitsKept = commits;
            if (lost > 0) return damaged("frame " + std::to_string(frame + 1) + " is not this log's", lost);
            return result;
        }
        Checksum next = sum;
        next.Add(f, 8);
        next.Add(f + kFrameHeader, pageSize);
        if (Big32(f) == 0 || !next.Matches(f + 16)) {
            result.commitsKept = commits;
            return damaged("frame " + std::to_string(frame + 1) + " fails its checksum", ours(at));
        }
        sum = next;
        if (Big32(f + 4) != 0) ++commits;
        ++frame;
        at += frameSize;
    }
    result.commitsKept = commits;
    // A piece of a frame at the end is damage only when it carries this log's salts: SQLite itself
    // cuts the file at its size limit, through the middle of an earlier log's frame.
    if (at + frameSize > bytes.size() && bytes.size() - at >= 16) {
        const uint8_t* f = bytes.data() + at;
        if (Big32(f + 8) == salt1 && Big32(f + 12) == salt2)
            return damaged("the log is cut inside frame " + std::to_string(frame + 1), 1);
    }
    return result;
}

}  // namespace eng
