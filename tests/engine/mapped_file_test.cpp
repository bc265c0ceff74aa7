/*
 * Checks that a memory-mapped file shows exactly the bytes written to disk, that moving the
 * mapping leaves the source empty, and that paths with nothing to map give an empty object.
 */
#include "engine/core/MappedFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends and the bytes are
// on file before anything maps them.
void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(MappedFile, HoldsEveryByteOfARegularFileAndSurvivesAMove) {
    ScratchDir dir;
    std::string bytes(70000, '\0');  // more than a page, with zero bytes and every value
    // 7 and 256 share no factor, so each run of 256 bytes holds every value once.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 256);
    Write(dir / "face.ttf", bytes);

    eng::MappedFile mapped(dir / "face.ttf");
    ASSERT_EQ(mapped.Bytes(), bytes);
    eng::MappedFile moved(std::move(mapped));
    EXPECT_EQ(moved.Bytes(), bytes);
    EXPECT_TRUE(mapped.Empty());
    eng::MappedFile assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Bytes(), bytes);
    EXPECT_TRUE(moved.Empty());
}

TEST(MappedFile, IsEmptyForWhatIsNoReadableFileWithoutBlocking) {
    ScratchDir dir;
    Write(dir / "empty.ttf", "");
    fs::create_directory(dir / "folder.ttf");
    ASSERT_EQ(::mkfifo((dir / "fifo.ttf").c_str(), 0600), 0);  // nobody writes: an open read would wait
    for (const char* name : {"missing.ttf", "empty.ttf", "folder.ttf", "fifo.ttf"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(eng::MappedFile(dir / name).Empty());
    }
}

}  // namespace
