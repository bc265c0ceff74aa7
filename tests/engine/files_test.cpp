/*
 * Runs ReadRegularFile and WriteFileSafely against the kinds of entry a path can name: regular
 * files, links, folders, FIFOs, devices and missing ones. Both return an empty result on success,
 * and otherwise an error with an errno code and a message. The two table tests build their entries
 * in a scratch folder first and then go through the cases in order. Writes are judged by what is
 * on disk afterwards, since a refused write must also leave the entry as it was. A call that
 * blocked on a FIFO would hang the test.
 */
#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

// Uses lstat, which does not follow links, so a link that leads to a FIFO does not count as one.
bool IsFifo(const fs::path& p) {
    struct stat info {};
    return ::lstat(p.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// The reading end of a FIFO, open before the writer comes, so that the write finds a reader. What
// is written stays in the pipe until Take reads it.
class FifoReader {
public:
    // Without O_NONBLOCK this open would itself wait until a writer came.
    explicit FifoReader(const fs::path& fifo) : _fd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {}
    ~FifoReader() { ::close(_fd); }
    std::string Take() {
        std::string text;
        char buffer[256];
        // The loop ends on 0, when the pipe is empty and no writer holds it, and on -1, when a
        // writer still does but nothing is waiting; neither case blocks.
        ssize_t n;
        while ((n = ::read(_fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
        return text;
    }

private:
    int _fd = -1;
};

}  // namespace

TEST(Files, OnlyARegularFileWithinTheCapIsRead) {
    ScratchDir dir;
    ScratchDir::WriteBytes(dir / "small", "hello");
    ScratchDir::WriteBytes(dir / "big", std::string(2000, 'x'));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "small", dir / "link");
    struct Case {
        const char* what;
        fs::path file;
        const char* text;    // what is read, or null when refused
        const char* reason;  // a part of the refusal
    };
    const Case cases[] = {
        {"regular", dir / "small", "hello", ""},
        {"a link to a regular file", dir / "link", "hello", ""},
        {"over the cap", dir / "big", nullptr, "larger than 1000 bytes"},
        {"a FIFO nobody writes (would block)", dir / "fifo", nullptr, "a FIFO"},
        {"an endless device", "/dev/zero", nullptr, "a character device"},
        {"a folder", dir / "folder", nullptr, "a folder"},
        {"missing", dir / "missing", nullptr, "No such file"},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so that a read which appended to the text instead of replacing it
        // would show.
        std::string text = "stale";
        auto failed = eng::ReadRegularFile(c.file, 1000, text);
        if (c.text) {
            // The streamed message is evaluated only when the expectation fails, which is when
            // there is an error to take it from.
            EXPECT_FALSE(failed) << c.what << ": " << failed->message;
            EXPECT_EQ(text, c.text) << c.what;
        } else {
            // ASSERT leaves the test here, because the next line reads the error.
            ASSERT_TRUE(failed) << c.what;
            EXPECT_NE(failed->message.find(c.reason), std::string::npos) << c.what << ": " << failed->message;
        }
    }
    std::string text;
    EXPECT_EQ(eng::ReadRegularFile(dir / "missing", 10, text)->code, ENOENT);
}

TEST(Files, OnlyARegularOrMissingFileIsReplacedWhole) {
    ScratchDir dir;
    ScratchDir::WriteBytes(dir / "old", "old");
    ScratchDir::WriteBytes(dir / "target", "target");
    fs::create_symlink(dir / "target", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "unread").c_str(), 0644), 0);
    // A link planted at the temporary name must not lead the write to its target.
    ScratchDir::WriteBytes(dir / "victim", "victim");
    fs::create_symlink(dir / "victim", dir / "old.tmp");
    struct Case {
        const char* what;
        fs::path file;
        bool written;
        // Run after the write whether it succeeded or was refused.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"missing", dir / "new", true, [&] { EXPECT_EQ(ScratchDir::ReadBytes(dir / "new"), "data"); }},
        {"regular", dir / "old", true,
         [&] {
             EXPECT_EQ(ScratchDir::ReadBytes(dir / "old"), "data");
             // symlink_status looks at the name itself, so a link left behind would count even if
             // its target were gone.
             EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "old.tmp")));
             EXPECT_EQ(ScratchDir::ReadBytes(dir / "victim"), "victim");
         }},
        {"a link to a regular file: the link stays", dir / "link", true,
         [&] {
             // The new content must land in the target; replacing the link by a regular file would
             // leave the target with its old text.
             EXPECT_TRUE(fs::is_symlink(dir / "link"));
             EXPECT_EQ(ScratchDir::ReadBytes(dir / "target"), "data");
         }},
        {"a character device is written, not replaced", "/dev/null", true,
         [] { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        {"a FIFO nobody reads is refused at once", dir / "unread", false,
         [&] { EXPECT_TRUE(IsFifo(dir / "unread")); }},
        {"a dangling link", dir / "dangling", false, [&] { EXPECT_FALSE(fs::exists(dir / "nowhere")); }},
        {"a folder", dir / "folder", false, [&] { EXPECT_TRUE(fs::is_directory(dir / "folder")); }},
    };
    for (const Case& c : cases) {
        auto failed = eng::WriteFileSafely(c.file, "data");
        EXPECT_EQ(!failed, c.written) << c.what << ": " << (failed ? failed->message : "written");
        c.check();
    }
}

TEST(Files, AFifoWithAReaderIsWrittenDirectly) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    // Must be open before the write: a FIFO without a reader is refused, as the table above
    // expects.
    FifoReader reader(dir / "fifo");
    auto failed = eng::WriteFileSafely(dir / "fifo", "through the pipe");
    EXPECT_FALSE(failed) << failed->message;
    // No second thread is needed, since these 16 bytes fit in the pipe's buffer and wait there.
    EXPECT_EQ(reader.Take(), "through the pipe");
    EXPECT_TRUE(IsFifo(dir / "fifo"));
}

TEST(Files, AWriteTheDeviceRefusesIsAnError) {
    // /dev/full takes the open and refuses every byte, as a full disk does.
    auto failed = eng::WriteFileSafely("/dev/full", "data");
    ASSERT_TRUE(failed);
    // The open succeeds, so the error can only come from a later step, and its code must reach the
    // caller unchanged.
    EXPECT_EQ(failed->code, ENOSPC) << failed->message;
}
