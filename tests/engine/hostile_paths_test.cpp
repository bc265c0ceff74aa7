// Whatever a path names in place of a file (a FIFO, a device, a link), the program neither hangs
// nor replaces it, and a write that fails is reported as failed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/RunLinkfall.h"

namespace fs = std::filesystem;
using namespace linkfall_test;

namespace {

// One run of the program: `prepare` fills a fresh scratch folder, `args` are expanded against it,
// then the exit status, a piece of standard error and finally `check` are compared. `prepare` and
// `check` may be left as {}.
struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::vector<std::string> args;  // "@" stands for the scratch folder
    int status;
    const char* says;  // a part of standard error
    std::function<void(const TempDir&, const RunResult&)> check;
};

// Works on its own copy, so the table keeps its placeholders. Only a leading "@" is replaced: with
// a scratch folder /tmp/x, "@/s.json" becomes "/tmp/x/s.json", while "/dev/zero" passes unchanged.
std::vector<std::string> Expand(const TempDir& dir, std::vector<std::string> args) {
    for (auto& a : args)
        if (a.starts_with("@")) a = dir.Path().string() + a.substr(1);
    return args;
}

// The folder comes first because mkfifo does not create missing parents. A fatal assertion needs a
// void function and leaves only this one, so after a failure the caller still goes on to run the
// program.
void Fifo(const fs::path& p) {
    fs::create_directories(p.parent_path());
    ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0) << p;
}

// The stream is a temporary, so it is flushed and closed at the end of its statement, before the
// program is started.
void Text(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

const std::vector<std::string> kRun = {"--headless", "--no-render", "--fixed-dt", "16", "--assets",
                                       LINKFALL_TEST_ASSETS};

std::vector<std::string> Game(std::vector<std::string> more) {
    std::vector<std::string> args = kRun;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

TEST(HostilePaths, NothingHangsNothingIsReplacedAndFailedWritesFail) {
    // The cases that use this never create `data` themselves, so finding it afterwards means the
    // program made it before refusing the argument. The refusal must also be exactly one line.
    auto noData = [](const TempDir& dir, const RunResult& r) {
        EXPECT_FALSE(fs::exists(dir / "data")) << "a refused argument made the data folder";
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
    };
    const Case cases[] = {
        {"settings from a FIFO", [](const TempDir& d) { Fifo(d / "s.json"); },
         Game({"--data-dir", "@/data", "--settings", "@/s.json", "--frames", "2"}), 2, "a FIFO", noData},
        {"settings from an endless device", {}, Game({"--data-dir", "@/data", "--settings", "/dev/zero"}), 2,
         "a character device", noData},
        {"settings that are not JSON", [](const TempDir& d) { Text(d / "s.json", "{oops"); },
         Game({"--data-dir", "@/data", "--settings", "@/s.json"}), 2, "s.json", noData},
        {"a script from a FIFO", [](const TempDir& d) { Fifo(d / "script.txt"); },
         Game({"--data-dir", "@/data", "--script", "@/script.txt"}), 2, "a FIFO", noData},
        {"an import that is refused", [](const TempDir& d) { Text(d / "save.json", R"({"LevelData": 5})"); },
         Game({"--data-dir", "@/data", "--import-save", "@/save.json"}), 2, "--import-save", noData},
        {"linkfall.log and device_id are FIFOs",
         [](const TempDir& d) {
             // Fifo creates `data` on the way, so the program finds the folder already in place.
             // Neither file may stop the run, which is still expected to end with 0.
             Fifo(d / "data" / "linkfall.log");
             Fifo(d / "data" / "device_id");
         },
         Game({"--data-dir", "@/data", "--frames", "3"}), 0, "linkfall.log: it is a FIFO, not a file",
         [](const TempDir&, const RunResult& r) {
             EXPECT_NE(r.err.find("device_id: it is a FIFO nobody reads"), std::string::npos) << r.err;
         }},
        {"the screenshot's every write fails", {},
         Game({"--data-dir", "@/data", "--frames", "2", "--screenshot", "/dev/full"}), 2, "screenshot", {}},
        {"a script's screenshot fails", [](const TempDir& d) { Text(d / "script.txt", "screenshot /dev/full\n"); },
         Game({"--data-dir", "@/data", "--script", "@/script.txt"}), 2, "line 1", {}},
        {"the dump through a link", [](const TempDir& d) {
             // The old text has no "frame" in it, so finding that key in real.json later proves
             // the dump was written through the link.
             Text(d / "real.json", "old");
             fs::create_symlink(d / "real.json", d / "link.json");
         },
         Game({"--data-dir", "@/data", "--frames", "2", "--dump", "@/link.json"}), 0, "",
         [](const TempDir& d, const RunResult&) {
             // Looks at the link itself: a dump renamed over it would leave a plain file here.
             EXPECT_TRUE(fs::is_symlink(d / "link.json"));
             EXPECT_NE(ReadAll(d / "real.json").find("\"frame\""), std::string::npos);
         }},
        {"the export to a FIFO nobody reads", [](const TempDir& d) { Fifo(d / "out.json"); },
         Game({"--data-dir", "@/data", "--export-save", "@/out.json"}), 2, "nobody reads",
         [](const TempDir& d, const RunResult&) {
             // lstat reads the type without opening the FIFO; an open for reading could block
             // while there is no writer.
             struct stat info {};
             EXPECT_TRUE(::lstat((d / "out.json").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
         }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Calling an empty std::function throws, hence the test here and before `check`.
        if (c.prepare) c.prepare(dir);
        // A generous limit: each of these ends in a second or two, a hang never does.
        RunResult r = RunLinkfall(Expand(dir, c.args), dir.Path(), std::chrono::seconds(90));
        // A failed expectation does not leave the loop, so one bad case does not hide the later
        // ones.
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
        if (c.check) c.check(dir, r);
    }
}
