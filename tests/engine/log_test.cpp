/*
 * Checks logging from both ends: what a Capture sees in memory and what ends up in a file, with
 * its stamp, size cap, appending and allocations. It also covers the parsing of level names and
 * ReportOnce, which tells a new failure from a repeated one. The log file and the standard error
 * switch are shared by the whole process, so the fixture puts them back. Tests that read the file
 * close it first, so that the lines are on disk.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HeapCount.h"
#include "ScratchDir.h"
#include "engine/core/Log.h"
#include "engine/core/ReportOnce.h"

using namespace eng;

namespace {

// Standard error stays quiet during these tests and is switched back on afterwards.
class LogTest : public ::testing::Test {
protected:
    LogTest() { log::SetStderr(false); }
    ~LogTest() override {
        // Covers tests that leave the file open, whether by an early return or because they never
        // close it.
        log::CloseFile();
        log::SetStderr(true);
    }
};

// The line ends are dropped, and a last line without one still counts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(LogTest, CaptureSeesLinesWithTheirLevelsWhileItLives) {
    log::Capture outer;
    {
        log::Capture inner;
        log::Info("service started");
        log::Error("GameController --> boom");
        EXPECT_EQ(inner.Lines(), (std::vector<std::string>{"service started", "GameController --> boom"}));
        EXPECT_TRUE(inner.Contains("boom", log::Level::Error));
        // Text and level must match on the same line: "started" was logged, but as info.
        EXPECT_FALSE(inner.Contains("started", log::Level::Error));
    }
    log::Warning("after");
    // Captures nest without taking lines from each other: the outer one has the two lines logged
    // while the inner lived, plus "after".
    EXPECT_EQ(outer.Lines().size(), 3u);
    EXPECT_EQ(outer.Levels().back(), log::Level::Warning);
}

TEST_F(LogTest, FileLinesCarryATimeStampAndTheLevel) {
    ScratchDir dir;
    // Nothing here creates `logs`, so OpenFile has to.
    log::OpenFile(dir / "logs/linkfall.log");
    log::Info("SceneLoad 1");
    log::Error("task failed: x");
    log::CloseFile();
    auto lines = Lines(ScratchDir::ReadBytes(dir / "logs/linkfall.log"));
    ASSERT_EQ(lines.size(), 2u);
    // regex_match must cover the whole line. Only the two levels logged above are allowed.
    const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(info|error)\] .*)");
    EXPECT_TRUE(std::regex_match(lines[0], stamp)) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("[info] SceneLoad 1"));
    EXPECT_TRUE(lines[1].ends_with("[error] task failed: x"));
}

// The game logs on every move: a line written to the file (and to standard error) costs no
// allocation once the first lines are out; a line longer than any before still comes out whole.
TEST_F(LogTest, LinesOfEveryMoveAllocateNothingOnceWarm) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    ScratchDir dir;
    // Without an open file the count below would say nothing about writing to one.
    ASSERT_TRUE(log::OpenFile(dir / "linkfall.log"));
    const std::string_view lines[] = {"ShowZavEvent:combo_5", "AddNonePPStep 12 of 40", "merge 4 balls into 64"};
    auto write = [&lines](int rounds) {
        for (int i = 0; i < rounds; ++i)
            for (std::string_view line : lines) log::Info(line);
    };
    // Two uncounted rounds let buffers grow to the length of these lines; their first allocations
    // would otherwise spoil the zero.
    write(2);
    EXPECT_EQ(HeapCount::Of([&] { write(30); }), 0u);
    // Built and logged outside the counted part, since a text this long may well allocate.
    const std::string longLine(300, 'x');
    log::Warning(longLine);
    log::CloseFile();
    std::vector<std::string> written = Lines(ScratchDir::ReadBytes(dir / "linkfall.log"));
    // 2 warm-up and 30 counted rounds of three lines make 96, and the long line is the 97th.
    ASSERT_EQ(written.size(), 32u * 3 + 1);
    // Index 5 is the last line of the second round.
    EXPECT_NE(written[5].find("[info] merge 4 balls into 64"), std::string::npos) << written[5];
    EXPECT_NE(written.back().find("[warning] " + longLine), std::string::npos);
}

TEST_F(LogTest, FileStaysUnderItsCapAndKeepsThePreviousPart) {
    ScratchDir dir;
    const auto file = dir / "linkfall.log";
    // A line takes about 46 bytes: 31 for stamp and level, up to 14 of text and the line end.
    // Forty of them come to some 1800 bytes, so the 400-byte cap is reached several times.
    log::OpenFile(file, 400);
    for (int i = 0; i < 40; ++i) log::Info("line number " + std::to_string(i));
    log::CloseFile();
    const std::string current = ScratchDir::ReadBytes(file);
    std::filesystem::path previous = file;
    // += adds to the file name itself, giving linkfall.log.1; /= would name an entry inside a
    // folder.
    previous += ".1";
    EXPECT_LE(current.size(), 400u);
    EXPECT_TRUE(std::filesystem::exists(previous));
    EXPECT_LE(std::filesystem::file_size(previous), 400u);
    EXPECT_NE(current.find("line number 39"), std::string::npos) << "the newest line is in the current file";
}

TEST_F(LogTest, ReopeningAppends) {
    ScratchDir dir;
    log::OpenFile(dir / "a.log");
    log::Info("first run");
    // Opened again without a close in between: the first line must be neither lost nor
    // overwritten.
    log::OpenFile(dir / "a.log");
    log::Info("second run");
    log::CloseFile();
    EXPECT_EQ(Lines(ScratchDir::ReadBytes(dir / "a.log")).size(), 2u);
}

TEST_F(LogTest, AnUnwritableFileIsNoReasonToFail) {
    ScratchDir dir;
    ScratchDir::WriteBytes(dir / "blocker", "a file where a folder should be");
    log::Capture capture;
    // `blocker` is a file, so no folder can be made below it. The result is ignored on purpose:
    // what matters is that lines still reach the capture.
    log::OpenFile(dir / "blocker/sub/linkfall.log");
    log::Info("still logged");
    EXPECT_TRUE(capture.Contains("still logged"));
}

}  // namespace

TEST(LogLevels, NamesParseToLevelsAndNothingElseDoes) {
    EXPECT_EQ(log::ParseLevel("info"), log::Level::Info);
    EXPECT_EQ(log::ParseLevel("warning"), log::Level::Warning);
    EXPECT_EQ(log::ParseLevel("error"), log::Level::Error);
    // The match is exact: other case, short forms and a trailing space are all refused.
    for (const char* bad : {"", "Info", "warn", "debug", "error "}) EXPECT_FALSE(log::ParseLevel(bad)) << bad;
}

TEST(ReportOnceTest, AFailureIsNewsOnceUntilItsStateChangesOrTheKeyWorksAgain) {
    struct Step {
        const char* key;
        const char* state;  // nullptr: a success
        bool news;
    };
    // Only the last state of a key counts, so "a" going from refused to timeout and back to
    // refused is news each time. A success is news only after a failure: "c" never failed, so its
    // success is not.
    const Step steps[] = {
        {"a", "refused", true},   {"a", "refused", false}, {"a", "refused", false},
        {"b", "refused", true},   // another endpoint has a state of its own
        {"a", "timeout", true},   {"a", "timeout", false}, {"a", "refused", true},
        {"a", nullptr, true},     // back: said once
        {"a", nullptr, false},    {"a", "refused", true},  {"c", nullptr, false},
    };
    // The level given here is what Failure returns for news; a repeat comes back as Info.
    log::ReportOnce reports(log::Level::Error);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        if (s.state)
            EXPECT_EQ(reports.Failure(s.key, s.state), s.news ? log::Level::Error : log::Level::Info);
        else
            EXPECT_EQ(reports.Success(s.key), s.news);
    }
}
