/*
 * Tests scripts in two stages: ParseScript turns text into commands or a single error, and
 * ScriptRunner plays the commands against a ScriptHost. FakeHost takes the game's place and notes
 * the calls it gets together with the current frame, so the expected lists check both what was
 * sent and when. RunToEnd is the loop around them: it moves the host's frame and clock on, then
 * calls Step(), until the runner has finished. Tests that need a clock of their own call Step()
 * directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/runner/Script.h"
#include "engine/runner/ScriptRunner.h"

namespace {

using eng::ParseScript;
using eng::ScriptOp;

// `mentions` holds fragments that must all occur in the message, so the rest of the wording stays
// free to change.
struct ErrorCase {
    const char* text;
    int line;
    std::vector<const char*> mentions;
};

TEST(ScriptParser, ErrorsNameTheLineAndTheProblem) {
    const std::vector<ErrorCase> cases = {
        {"jump 3", 1, {"unknown command", "'jump'"}},
        {"frames 1\n\n# note\nTap 1 2", 4, {"unknown command", "'Tap'"}},
        {"wait", 1, {"'wait' needs MS"}},
        {"wait 10 20", 1, {"'wait' takes only MS"}},
        {"wait soon", 1, {"'wait'", "'soon'"}},
        {"wait -5", 1, {"'wait'", "'-5'"}},
        {"wait 1e3", 1, {"'wait'", "'1e3'"}},
        {"frames 2.5", 1, {"'frames'", "'2.5'"}},
        {"frames", 1, {"'frames' needs N"}},
        {"down 10", 1, {"'down' needs X Y"}},
        {"down 10 20 30", 1, {"'down' takes only X Y"}},
        {"move x 20", 1, {"'move'", "'x'"}},
        {"tap 10 -20", 1, {"'tap'", "'-20'"}},
        {"tap 10 20px", 1, {"'tap'", "'20px'"}},
        {"up now", 1, {"'up' takes no arguments"}},
        {"quit 0", 1, {"'quit' takes no arguments"}},
        {"drag 1 2", 1, {"'drag' needs X1 Y1 X2 Y2"}},
        {"drag 1 2 3 4 5", 1, {"'drag'", "pairs", "5"}},
        {"drag 1 2 3 four", 1, {"'drag'", "'four'"}},
        {"tapcell 2", 1, {"'tapcell' needs C R"}},
        {"tapcell 1.5 2", 1, {"'tapcell'", "'1.5'"}},
        {"chain 0 0 1", 1, {"'chain'", "pairs"}},
        {"chain", 1, {"'chain' needs C1 R1"}},
        {"click", 1, {"'click' needs SCREEN/NAME"}},
        {"click PauseBtn", 1, {"'click'", "'PauseBtn'", "SCREEN/NAME"}},
        {"click GameUI/", 1, {"'GameUI/'"}},
        {"click /PauseBtn", 1, {"'/PauseBtn'"}},
        {"click A/B/C", 1, {"'A/B/C'"}},
        {"click GameUI/PauseBtn now", 1, {"'click' takes only SCREEN/NAME"}},
        {"type GameUI/Email", 1, {"'type' needs SCREEN/NAME TEXT"}},
        {"type Email hello", 1, {"'Email'", "SCREEN/NAME"}},
        {"screenshot", 1, {"'screenshot' needs FILE"}},
        {"dump   # no file", 1, {"'dump' needs FILE"}},
        {"log", 1, {"'log' needs TEXT"}},
        {"frames 1\nframes 2\nwait 10ms", 3, {"'10ms'"}},
    };
    for (const auto& c : cases) {
        auto parsed = ParseScript(c.text);
        // An ASSERT, because the error is dereferenced below.
        ASSERT_TRUE(parsed.error) << c.text;
        // One bad line empties the whole result, even when good lines came before it as in the
        // last case, so a script with an error never runs halfway.
        EXPECT_TRUE(parsed.commands.empty()) << c.text;
        EXPECT_EQ(parsed.error->line, c.line) << c.text;
        std::string message = parsed.error->ToString();
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(message.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << message;
        for (auto m : c.mentions) EXPECT_NE(message.find(m), std::string::npos) << c.text << " -> " << message;
    }
}

TEST(ScriptParser, EveryCommandWithItsArguments) {
    // The text also mixes in what the parser must put up with: indentation, a CRLF line end,
    // trailing comments and runs of spaces.
    auto parsed = ParseScript(
        "# a comment line\n"
        "wait 1500\n"
        "  frames 3   # trailing comment\n"
        "down 10 20.5\r\n"
        "move 11 21\n"
        "up\n"
        "tap 5 6\n"
        "drag 1 2 3 4 5 6\n"
        "tapcell 2 3\n"
        "chain 0 0 1 1 2 2\n"
        "click GameUI/PauseBtn\n"
        "type ZavUI/Email  a.b@c.de  and more no#1 # comment\n"
        "screenshot out/shot 1.png\n"
        "dump state.json\n"
        "log  hello   world \n"
        "quit\n");
    ASSERT_FALSE(parsed.error) << parsed.error->ToString();
    const auto& c = parsed.commands;
    ASSERT_EQ(c.size(), 15u);
    EXPECT_EQ(c[0].op, ScriptOp::Wait);
    EXPECT_EQ(c[0].amount, 1500);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].op, ScriptOp::Frames);
    EXPECT_EQ(c[1].amount, 3);
    EXPECT_EQ(c[2].op, ScriptOp::Down);
    EXPECT_EQ(c[2].points, std::vector<eng::Vec2>{eng::Vec2(10, 20.5f)});
    EXPECT_EQ(c[3].op, ScriptOp::Move);
    EXPECT_EQ(c[4].op, ScriptOp::Up);
    EXPECT_EQ(c[5].op, ScriptOp::Tap);
    EXPECT_EQ(c[6].op, ScriptOp::Drag);
    EXPECT_EQ(c[6].points, (std::vector<eng::Vec2>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(c[7].op, ScriptOp::TapCell);
    EXPECT_EQ(c[7].cells, (std::vector<eng::Int2>{eng::Int2{2, 3}}));
    EXPECT_EQ(c[8].op, ScriptOp::Chain);
    EXPECT_EQ(c[8].cells.size(), 3u);
    EXPECT_EQ(c[9].op, ScriptOp::Click);
    EXPECT_EQ(c[9].screen, "GameUI");
    EXPECT_EQ(c[9].name, "PauseBtn");
    EXPECT_EQ(c[10].op, ScriptOp::Type);
    EXPECT_EQ(c[10].screen, "ZavUI");
    EXPECT_EQ(c[10].name, "Email");
    // Free text keeps its inner spaces but loses those at both ends. A # inside a word belongs to
    // the text; only the one after a space starts a comment.
    EXPECT_EQ(c[10].text, "a.b@c.de  and more no#1");
    // A file name runs to the end of the line, so it may contain spaces.
    EXPECT_EQ(c[11].text, "out/shot 1.png");
    EXPECT_EQ(c[12].op, ScriptOp::Dump);
    EXPECT_EQ(c[13].text, "hello   world");
    EXPECT_EQ(c[14].op, ScriptOp::Quit);
    EXPECT_EQ(c[14].line, 16);
}

TEST(ScriptParser, EmptyAndCommentOnlyScriptsHaveNoCommands) {
    // A script with nothing to do is valid: no error and no commands.
    for (const char* text : {"", "\n\n", "# only\n   # comments\n", "#"}) {
        auto parsed = ParseScript(text);
        EXPECT_FALSE(parsed.error) << text;
        EXPECT_TRUE(parsed.commands.empty()) << text;
    }
}

// Records what a script does, frame by frame.
class FakeHost : public eng::ScriptHost {
public:
    // Moved on by RunToEnd and put in front of each event by Add.
    int frame = 0;
    double timeMs = 0;
    std::vector<std::string> events;  // "frame:what"
    // Centres of UI objects, keyed "SCREEN/NAME" as in a script's click line.
    std::map<std::string, eng::Vec2> objects;
    bool hasBoard = true;

    // Valid pixels run from 0 to 539 and from 0 to 959; the failure cases use the first values
    // outside.
    eng::Int2 ScreenSize() const override { return {540, 960}; }
    double GameTimeMs() const override { return timeMs; }
    void PointerDown(eng::Vec2 p) override { Add("down " + Xy(p)); }
    void PointerMove(eng::Vec2 p) override { Add("move " + Xy(p)); }
    void PointerUp() override { Add("up"); }
    // Like the other calls that return an optional string, this gives an error text on failure and
    // nullopt on success. The pixel is written only on success.
    std::optional<std::string> CellCentre(eng::Int2 cell, eng::Vec2& pixel) override {
        if (!hasBoard) return "no board";
        if (cell.x < 0 || cell.x > 4 || cell.y < 0 || cell.y > 4) return "cell off the board";
        // Rows count upwards while pixels count downwards: cell (2, 2) is at 250,700 and cell (0,
        // 0) at 50,900.
        pixel = {100.f * float(cell.x) + 50, 900.f - 100.f * float(cell.y)};
        return std::nullopt;
    }
    std::optional<std::string> UiCentre(const std::string& screen, const std::string& name,
                                        eng::Vec2& pixel) override {
        auto it = objects.find(screen + "/" + name);
        if (it == objects.end()) return "no object " + screen + "/" + name;
        pixel = it->second;
        return std::nullopt;
    }
    std::optional<std::string> TypeText(const std::string& screen, const std::string& name,
                                        const std::string& text) override {
        Add("type " + screen + "/" + name + "=" + text);
        return std::nullopt;
    }
    std::optional<std::string> Screenshot(const std::filesystem::path& file) override {
        Add("screenshot " + file.string());
        return std::nullopt;
    }
    std::optional<std::string> WriteDump(const std::filesystem::path& file) override {
        // One fixed path plays the part of a failed write, and leaves no event behind.
        if (file == "/unwritable") return "cannot write /unwritable";
        Add("dump " + file.string());
        return std::nullopt;
    }
    void Log(std::string_view text) override { Add("log " + std::string(text)); }

private:
    // Drops fractions, so events show whole pixels.
    static std::string Xy(eng::Vec2 p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
    void Add(std::string what) { events.push_back(std::to_string(frame) + ":" + what); }
};

// Steps the script after each frame of `dtMs`, like the engine does; the step after frame f
// records events as f, which the input of frame f + 1 will see. Returns the frame it ended after.
int RunToEnd(eng::ScriptRunner& runner, FakeHost& host, double dtMs, int maxFrames = 1000) {
    // The limit turns a script that never finishes into a result of -1 instead of a hanging test.
    while (host.frame < maxFrames) {
        // Frame and clock move before Step(), so the first step is noted as frame 1 and already
        // sees a time of dtMs.
        ++host.frame;
        host.timeMs += dtMs;
        runner.Step();
        if (runner.Finished()) return host.frame;
    }
    return -1;
}

TEST(ScriptRunner, PointerLinesTakeTheirFrames) {
    FakeHost host;
    host.objects["GameUI/PauseBtn"] = {270, 80};
    auto parsed = ParseScript(
        "log start\n"
        "tap 10 20\n"
        "drag 1 1 2 2 3 3\n"
        "click GameUI/PauseBtn\n"
        "down 5 5\n"
        "move 6 6\n"
        "up\n"
        "type ZavUI/Email me@x.org\n"
        "dump a.json\n"
        "log end\n");
    ASSERT_FALSE(parsed.error);
    eng::ScriptRunner runner(parsed.commands, host);
    int end = RunToEnd(runner, host, 16);
    EXPECT_FALSE(runner.Failure());
    EXPECT_FALSE(runner.QuitLine());
    // Each pointer change takes a frame of its own: a tap needs two, and a drag over three points
    // needs four, one down, two moves and one up. `log` and `dump` take none, so `log start`
    // shares frame 1 with the tap's down, and the last two lines share frame 13. `type` does take
    // a frame, 12.
    const std::vector<std::string> expected = {
        "1:log start", "1:down 10,20",  "2:up",        "3:down 1,1",  "4:move 2,2",        "5:move 3,3", "6:up",
        "7:down 270,80", "8:up",        "9:down 5,5",  "10:move 6,6", "11:up",
        "12:type ZavUI/Email=me@x.org", "13:dump a.json", "13:log end"};
    EXPECT_EQ(host.events, expected);
    EXPECT_EQ(end, 13);  // the frame after the last line's work; instant lines take none
}

TEST(ScriptRunner, WaitCountsGameTimeAndFramesCountFrames) {
    FakeHost host;
    // A wait counts from the step that reaches it. The first starts at 16 ms and ends at 64, in
    // frame 4. The second needs 64 + 50 = 114 ms, which frame 7 (112) misses and frame 8 (128)
    // reaches. Waits of 0 are over in the same step, so c and d share frame 11.
    auto parsed = ParseScript("wait 48\nlog a\nwait 50\nlog b\nframes 3\nlog c\nwait 0\nframes 0\nlog d\n");
    ASSERT_FALSE(parsed.error);
    eng::ScriptRunner runner(parsed.commands, host);
    RunToEnd(runner, host, 16);
    // 48 ms are three 16 ms frames exactly; 50 ms need four (64 ms).
    EXPECT_EQ(host.events, (std::vector<std::string>{"4:log a", "8:log b", "11:log c", "11:log d"}));
}

TEST(ScriptRunner, TellsHowLongItsWaitLineHasLeft) {
    // What lets a sleeping loop wake for the end of a wait and for nothing before it.
    FakeHost host;
    auto parsed = ParseScript("log a\nwait 100\nframes 2\n");
    ASSERT_FALSE(parsed.error);
    eng::ScriptRunner runner(parsed.commands, host);
    EXPECT_FALSE(runner.WaitLeftMs()) << "not begun";
    runner.Step();  // the log line, then the wait begins at 0 ms
    ASSERT_TRUE(runner.WaitLeftMs());
    EXPECT_DOUBLE_EQ(*runner.WaitLeftMs(), 100);
    // The clock moves without a Step(), so the time left has to be worked out from the host's
    // clock at each call: 100 - 70 = 30. Past the end it stays at 0 and never goes negative.
    host.timeMs = 70;
    EXPECT_DOUBLE_EQ(*runner.WaitLeftMs(), 30);
    host.timeMs = 130;
    EXPECT_DOUBLE_EQ(*runner.WaitLeftMs(), 0) << "overdue is due now";
    runner.Step();  // the wait ends, `frames` begins
    EXPECT_FALSE(runner.WaitLeftMs()) << "a frames line wants every frame";
}

TEST(ScriptRunner, CellsGoThroughTheBoardMapping) {
    FakeHost host;
    // A chain plays like a drag whose points come from CellCentre: down on the first cell, a move
    // to each further one, then up. Cell (3, 2) becomes 350,700.
    auto parsed = ParseScript("tapcell 0 0\nchain 1 1 2 2 3 2\n");
    ASSERT_FALSE(parsed.error);
    eng::ScriptRunner runner(parsed.commands, host);
    RunToEnd(runner, host, 16);
    EXPECT_EQ(host.events, (std::vector<std::string>{"1:down 50,900", "2:up", "3:down 150,800", "4:move 250,700",
                                                     "5:move 350,700", "6:up"}));
}

struct RuntimeFailure {
    const char* script;
    int line;
    const char* mentions;
};

TEST(ScriptRunner, RuntimeFailuresStopAtTheirLine) {
    // These scripts all parse; the fault shows only when the line is played, against the host's
    // screen, board or objects. 540 and 960 lie one past the last column and row.
    const std::vector<RuntimeFailure> cases = {
        {"frames 1\nclick GameUI/Missing\nlog never", 2, "no object GameUI/Missing"},
        {"tap 540 10\nlog never", 1, "outside the 540x960 screen"},
        {"drag 10 10 10 960\nlog never", 1, "(10, 960)"},
        {"tapcell 5 0\nlog never", 1, "off the board"},
        {"frames 2\n\ndump /unwritable\nlog never", 3, "cannot write /unwritable"},
    };
    for (const auto& c : cases) {
        FakeHost host;
        auto parsed = ParseScript(c.script);
        ASSERT_FALSE(parsed.error) << c.script;
        eng::ScriptRunner runner(parsed.commands, host);
        RunToEnd(runner, host, 16);
        ASSERT_TRUE(runner.Failure()) << c.script;
        EXPECT_EQ(runner.Failure()->line, c.line) << c.script;
        EXPECT_NE(runner.Failure()->message.find(c.mentions), std::string::npos) << runner.Failure()->message;
        // The log line after each failing line must leave no event, which shows that the runner
        // went no further.
        for (auto& e : host.events) EXPECT_EQ(e.find("never"), std::string::npos) << c.script;
    }
}

TEST(ScriptRunner, BoardLinesFailUntilTheGameHasABoard) {
    FakeHost host;
    // Both cells would be on the board, so the failure can come only from CellCentre finding no
    // board at all.
    host.hasBoard = false;
    auto parsed = ParseScript("log a\nchain 0 0 1 1\n");
    eng::ScriptRunner runner(parsed.commands, host);
    RunToEnd(runner, host, 16);
    ASSERT_TRUE(runner.Failure());
    EXPECT_EQ(runner.Failure()->line, 2);
}

TEST(ScriptRunner, QuitEndsBeforeTheRest) {
    FakeHost host;
    auto parsed = ParseScript("log a\nquit\nlog b\n");
    eng::ScriptRunner runner(parsed.commands, host);
    // `log` and `quit` are both done in the first step, so the run ends in frame 1.
    EXPECT_EQ(RunToEnd(runner, host, 16), 1);
    EXPECT_FALSE(runner.Failure());
    // Tells an end by `quit` from a script that merely ran out of lines, where QuitLine() is
    // empty.
    EXPECT_TRUE(runner.QuitLine());
    EXPECT_EQ(host.events, std::vector<std::string>{"1:log a"});
}

}  // namespace
