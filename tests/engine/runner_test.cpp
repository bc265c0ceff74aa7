/*
 * Tests the program from two sides. Command-line tests build their arguments with Headless, run
 * them through RunLinkfall and judge the exit status, the error text and the files left in a
 * temporary folder: dumps, screenshots and the log. The others drive the engine's classes
 * directly, with pushed SDL events and hand-made time points, so that single frames can be
 * checked. Outside the real-time clock tests a fixed step of 16 ms turns frame counts into exact
 * times. The engine tests share process-wide objects such as the event bus, the frame updates and
 * the audio device, so the order of setup, shutdown and clearing matters there.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <ostream>

#include "engine/app/EventBus.h"
#include "engine/app/FrameUpdates.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/format/Json.h"
#include "engine/runner/Engine.h"
#include "engine/runner/FrameClock.h"
#include "engine/task/Scheduler.h"
#include "engine/tween/Tween.h"
#include "engine/RunLinkfall.h"

namespace {

using namespace linkfall_test;

struct PngSize {
    uint32_t width = 0, height = 0;
};

// Width and height from the IHDR chunk, which a valid PNG has first, right after its signature.
std::optional<PngSize> ReadPngSize(const std::filesystem::path& file) {
    std::string bytes = ReadAll(file);
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    // The 24 bytes are the signature (8), the chunk's length (4), its type (4), then width and
    // height (4 each). The size is tested first: compare throws when its start lies beyond the
    // string, and be32 below reads up to byte 23 without a check.
    if (bytes.size() < 24 || bytes.compare(0, 8, signature) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // PNG stores numbers with the highest byte first. Each char goes through uint8_t before it is
    // widened, because a signed char of 0x80 or more would spread its sign over the higher bits.
    // The bytes 00 00 02 1C give 2 * 256 + 28 = 540.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    return PngSize{be32(16), be32(20)};
}

// Text that does not parse gives a default-made value, not a failure of its own, so callers test
// for an object or a key before they compare fields.
eng::Json ReadJson(const std::filesystem::path& file) {
    auto parsed = eng::ParseJson(ReadAll(file));
    return parsed ? *parsed : eng::Json();
}

// The common arguments come first and the test's own after them. The data folder lies inside the
// test's temporary folder, so tests running side by side do not write to the same log.
std::vector<std::string> Headless(const TempDir& dir, std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--data-dir", (dir / "data").string(), "--fixed-dt", "16"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// `extra` holds just what a case adds to the common arguments; width and height are the pixels its
// PNG must have.
struct ScreenshotCase {
    const char* name;
    std::vector<std::string> extra;
    uint32_t width, height;
};

// GoogleTest finds this function through the type of its argument and prints a case by name;
// without it a failing case would be shown as raw bytes.
void PrintTo(const ScreenshotCase& c, std::ostream* out) { *out << c.name; }

// One test per case, so that CTest runs the (slow, software-rendered) tall screens side by side.
class RunnerScreenshot : public testing::TestWithParam<ScreenshotCase> {};

TEST_P(RunnerScreenshot, HasTheScreenSize) {
    const ScreenshotCase& c = GetParam();
    TempDir dir;
    auto args = Headless(dir, {"--frames", "60", "--screenshot", (dir / "out.png").string()});
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    RunResult r = RunLinkfall(args, dir.Path());
    // The status is asserted before the picture: after a failed run the PNG would say nothing new,
    // while the program's error text tells why.
    ASSERT_EQ(r.status, 0) << r.err;
    auto size = ReadPngSize(dir / "out.png");
    ASSERT_TRUE(size) << "no PNG written";
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
}

// The last argument turns the case's name into the test's name, so the names must be unique and
// free of spaces and punctuation. Default passes no --screen and so pins the size a run has
// without one.
INSTANTIATE_TEST_SUITE_P(Runner, RunnerScreenshot,
                         testing::Values(ScreenshotCase{"Default", {}, 540, 960},
                                         ScreenshotCase{"Tall", {"--screen", "1080x2340"}, 1080, 2340},
                                         // drawn for the screenshot only
                                         ScreenshotCase{"NoRender", {"--screen", "768x1024", "--no-render"}, 768, 1024}),
                         [](const testing::TestParamInfo<ScreenshotCase>& info) { return std::string(info.param.name); });

TEST(Runner, DumpCountsFramesAndFixedStepTime) {
    TempDir dir;
    RunResult r = RunLinkfall(Headless(dir, {"--no-render", "--frames", "60", "--dump", (dir / "d.json").string()}),
                              dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    eng::Json dump = ReadJson(dir / "d.json");
    ASSERT_TRUE(dump.is_object()) << ReadAll(dir / "d.json");
    EXPECT_EQ(dump["frame"], 60);
    // 60 steps of 16 ms make 960; a clock that gave zero for its first frame would end at 944.
    EXPECT_EQ(dump["time_ms"], 960.0);  // every frame, the first included, is exactly one step
    // A finished dump must leave no .tmp file beside it.
    EXPECT_FALSE(std::filesystem::exists(dir / "d.json.tmp"));
    // The log file lives in the data folder.
    EXPECT_NE(ReadAll(dir / "data" / "linkfall.log").find("linkfall"), std::string::npos);
}

TEST(Runner, ScriptRunsAfterGameStartAndEndsAfterItsLastLine) {
    TempDir dir;
    // The two dumps stand around the lines that take time, so the difference of their frame
    // numbers measures `frames` and `wait` alone, however many frames passed before the script
    // began. The --dump argument adds a third file, which shows where the run itself ended.
    std::ofstream(dir / "s.txt") << "# smoke\n"
                                    "log hello from the script\n"
                                    "dump " << (dir / "first.json").string() << "\n"
                                 << "frames 5\n"
                                    "wait 160\n"
                                    "screenshot " << (dir / "s.png").string() << "\n"
                                 << "dump " << (dir / "last.json").string() << "\n";
    RunResult r = RunLinkfall(Headless(dir, {"--no-render", "--script", (dir / "s.txt").string(), "--dump",
                                             (dir / "end.json").string()}),
                              dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadAll(dir / "data" / "linkfall.log").find("hello from the script"), std::string::npos);
    eng::Json first = ReadJson(dir / "first.json"), last = ReadJson(dir / "last.json"),
              end = ReadJson(dir / "end.json");
    // Checked before the numbers are read, since ReadJson hands back an empty value for a dump
    // that is not valid JSON.
    ASSERT_TRUE(first.contains("frame") && last.contains("frame") && end.contains("frame"));
    EXPECT_GE(first["frame"].get<int>(), 1);
    // frames 5, then 160 ms of 16 ms frames: 10 more.
    EXPECT_EQ(last["frame"].get<int>() - first["frame"].get<int>(), 15);
    // Nothing runs after the last line.
    EXPECT_EQ(end["frame"], last["frame"]);
    // The run has --no-render, yet a script's screenshot must still come out as a readable PNG.
    EXPECT_TRUE(ReadPngSize(dir / "s.png"));
}

TEST(Runner, ScriptFailureNamesTheLineAndExitsTwo) {
    TempDir dir;
    std::ofstream(dir / "s.txt") << "frames 2\n\nclick GameUI/NoSuchButton\nlog never\n";
    RunResult r = RunLinkfall(Headless(dir, {"--no-render", "--script", (dir / "s.txt").string()}), dir.Path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("GameUI"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(dir / "data" / "linkfall.log").find("never"), std::string::npos);
}

TEST(Runner, UnwritableOutputIsAnError) {
    TempDir dir;
    // The frames can run; it is the dump that fails, because its folder does not exist. The status
    // is 2, as for a failed script, and the message must name the path.
    RunResult r = RunLinkfall(Headless(dir, {"--no-render", "--frames", "2", "--dump", "/nonexistent/dir/d.json"}),
                              dir.Path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/nonexistent/dir/d.json"), std::string::npos) << r.err;
}

TEST(FrameClock, RealTimeMeasuresCapsAndRestarts) {
    using namespace std::chrono_literals;
    eng::FrameClock clock;
    // Time points are made by hand, so the test never sleeps. Where they start does not matter, as
    // the clock works with differences.
    auto t = eng::FrameClock::Clock::time_point{} + 100s;
    EXPECT_EQ(clock.NextDelta(t), 0.0);  // nothing to measure from yet
    EXPECT_NEAR(clock.NextDelta(t + 20ms), 0.020, 1e-9);
    // Five seconds lie above the limit, so the limit itself comes back, and an exact comparison is
    // right here.
    EXPECT_EQ(clock.NextDelta(t + 20ms + 5s), eng::FrameClock::MaxRealDeltaSeconds);  // a stall
    // Restart drops the last time point. The next call therefore gives zero instead of the limit,
    // and the one after it measures from t + 60s again.
    clock.Restart();
    EXPECT_EQ(clock.NextDelta(t + 60s), 0.0);  // back from the background
    EXPECT_NEAR(clock.NextDelta(t + 60s + 16ms), 0.016, 1e-9);
}

TEST(EngineEnd, ASilentAudioDeviceOutlivesTheEngineAndServesTheNextOne) {
    // Closing it would join SDL's audio thread, which sleeps a buffer at a time: every headless
    // exit would wait for it.
    eng::Options o;
    o.headless = true;
    o.noRender = true;
    o.fixedDtMs = 16;
    // The second round starts with the device still open from the first, so Init must cope with
    // finding it that way.
    for (int run = 0; run < 2; ++run) {
        eng::Engine engine(o);
        auto error = engine.Init();
        // The message is built only when the assertion fails, which is when `error` holds a text
        // to read.
        ASSERT_FALSE(error) << *error;
        EXPECT_TRUE(eng::AudioDevice::Main().IsOpen() && eng::AudioDevice::Main().Silent());
        engine.RunFrame();
        engine.Shutdown();
        EXPECT_TRUE(eng::AudioDevice::Main().IsOpen()) << "run " << run;
    }
}

TEST(FrameClock, APlannedSleepCountsInFullButOnlyOnce) {
    using namespace std::chrono_literals;
    eng::FrameClock clock;
    auto t = eng::FrameClock::Clock::time_point{} + 100s;
    clock.NextDelta(t);
    // The allowance is added to the usual limit for the next delta. Of the 1.1 s that pass, one
    // second is the planned sleep and the remaining 0.1 s fits under the limit, so nothing is cut
    // off. That call also uses the allowance up, which is why the 5 s after it are capped as
    // usual.
    clock.AllowSleep(1.0);
    EXPECT_NEAR(clock.NextDelta(t + 1100ms), 1.1, 1e-9);  // the sleep and a little late
    EXPECT_EQ(clock.NextDelta(t + 1100ms + 5s), eng::FrameClock::MaxRealDeltaSeconds);  // a stall again
    clock.AllowSleep(1.0);
    // The last time point was t + 6.1 s, so 13.9 s have passed. That is more than the allowed
    // second plus the limit, and the sum of the two comes back.
    EXPECT_EQ(clock.NextDelta(t + 20s), 1.0 + eng::FrameClock::MaxRealDeltaSeconds);  // overslept: capped
}

TEST(FrameClock, FixedStepIgnoresTheWallClock) {
    using namespace std::chrono_literals;
    eng::FrameClock clock(16);
    auto t = eng::FrameClock::Clock::time_point{} + 100s;
    EXPECT_EQ(clock.NextDelta(t), 0.016);  // the first frame too: N frames are N steps
    EXPECT_EQ(clock.NextDelta(t + 10s), 0.016);
    // Restart costs one zero frame on a fixed step as well, although a fresh clock gives a full
    // step at once: 0.016 before, then 0.0, then 0.016 again.
    clock.Restart();
    EXPECT_EQ(clock.NextDelta(t + 20s), 0.0);
    EXPECT_EQ(clock.NextDelta(t + 20s), 0.016);
}

// The engine in this process, headless and on a fixed step, for what the command line cannot show.
class EngineTest : public ::testing::Test {
protected:
    // A failed Init ends the setup with a fatal failure, and GoogleTest then skips the test's
    // body.
    void SetUp() override {
        eng::Options o;
        o.headless = true;
        o.noRender = true;
        o.fixedDtMs = 16;
        _engine = std::make_unique<eng::Engine>(o);
        auto error = _engine->Init();
        ASSERT_FALSE(error) << *error;
    }
    // The bus belongs to the process, not to the engine, so handlers left on it would still be
    // there for the next test.
    void TearDown() override {
        _engine->Shutdown();
        eng::EventBus::Main().Clear();
    }
    // SDL copies the event into its queue, so the local may go at once. Nothing happens until the
    // engine runs a frame and reads the queue.
    void Push(uint32_t type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    std::unique_ptr<eng::Engine> _engine;
};

TEST_F(EngineTest, FrameOrderIsUpdatesThenTasksThenTweens) {
    std::vector<std::string> order;
    eng::FrameUpdates::Main().Add([&] { order.push_back("update"); });
    // A coroutine keeps its parameters in its own frame but not the captures of its lambda, so the
    // vector is passed in. It is a reference all the same: `order` must outlive the task.
    auto task = [](std::vector<std::string>& out) -> eng::Task<> {
        co_await eng::NextFrame();
        out.push_back("task");
    };
    _engine->RunFrame();  // lets the update registration take effect
    // Whatever the warm-up frame wrote is dropped, so that the entries below come from a single
    // frame.
    order.clear();
    task(order).Forget();
    float value = 0;
    eng::Lifetime target;
    eng::Tweens::To(target.GetGuard(), [&] { return value; }, [&](float v) { value = v; }, 1, 1)
        .OnUpdate([&] { order.push_back("tween"); });
    _engine->RunFrame();
    // Fatal, because begin() + 3 would run past the end of a shorter vector.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
              (std::vector<std::string>{"update", "task", "tween"}));
}

TEST_F(EngineTest, BackgroundRaisesPauseAndResumeWithAZeroFrame) {
    int pauses = 0, resumes = 0;
    // Both handlers are registered with `this` as their owner, so that RemoveAll(this) at the end
    // takes them off before the counters they capture go out of scope.
    eng::EventBus::Main().Register(eng::AppPauseEvent, "default", this, "p", [&](const std::any&) { ++pauses; });
    eng::EventBus::Main().Register(eng::AppResumeEvent, "default", this, "r", [&](const std::any&) { ++resumes; });
    _engine->RunFrame();
    EXPECT_FLOAT_EQ(eng::Time().deltaTime, 0.016f);

    Push(SDL_APP_WILLENTERBACKGROUND);
    Push(SDL_APP_DIDENTERBACKGROUND);
    _engine->RunFrame();
    EXPECT_EQ(pauses, 1);  // "will" and "did" are one pause
    EXPECT_TRUE(_engine->InBackground());
    EXPECT_TRUE(eng::AudioDevice::Main().Paused());

    double before = eng::Time().time;
    Push(SDL_APP_WILLENTERFOREGROUND);
    Push(SDL_APP_DIDENTERFOREGROUND);
    _engine->RunFrame();  // the events arrive in this frame; the clock already moved
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(_engine->InBackground());
    EXPECT_FALSE(eng::AudioDevice::Main().Paused());
    _engine->RunFrame();
    EXPECT_EQ(eng::Time().deltaTime, 0.0f);  // the time away does not count
    // Two frames have run since `before` was read: the one that received the events still added
    // its full 16 ms, and the one after it added zero.
    EXPECT_NEAR(eng::Time().time - before, 0.016, 1e-9);
    _engine->RunFrame();
    EXPECT_FLOAT_EQ(eng::Time().deltaTime, 0.016f);
    eng::EventBus::Main().RemoveAll(this);
}

TEST_F(EngineTest, WindowCloseEndsTheProgram) {
    _engine->RunFrame();
    EXPECT_FALSE(_engine->QuitRequested());
    Push(SDL_QUIT);
    // There is no script or frame limit here, so the queued event is what has to end the loop.
    EXPECT_EQ(_engine->Run(), 0);
}

TEST_F(EngineTest, ScriptWaitsForGameStart) {
    eng::log::Capture capture;
    auto parsed = eng::ParseScript("log script began\nframes 2\n");
    _engine->SetScript(parsed.commands);
    // Three frames without GameStart must leave the script untouched, its very first line
    // included.
    for (int i = 0; i < 3; ++i) _engine->RunFrame();
    EXPECT_FALSE(capture.Contains("script began"));
    eng::FrameUpdates::Main().Add([] {
        // Comparing with exactly 5 raises the event once; a test for 5 or more would raise it
        // again in later frames.
        if (eng::Time().frameCount == 5) eng::EventBus::Main().Raise("GameStart");
    });
    EXPECT_EQ(_engine->Run(), 0);
    EXPECT_TRUE(capture.Contains("script began"));
    // GameStart in frame 5, the script's first step after it; two frames for "frames 2".
    EXPECT_EQ(eng::Time().frameCount, 7u);
}

TEST_F(EngineTest, ScriptEndHookMayKeepTheProgramRunningButNotAfterQuit) {
    struct Case {
        const char* script;
        bool hookCalled, keepsRunning;
    };
    for (const Case& c : {Case{"frames 1\n", true, true}, Case{"frames 1\nquit\n", false, false}}) {
        int calls = 0;
        // The comma expression counts the call and then returns true, which asks for the program
        // to go on.
        _engine->SetScript(eng::ParseScript(c.script).commands, [&] { return ++calls, true; });
        eng::EventBus::Main().Raise("GameStart");
        // Bounded, since in the first case the hook keeps the engine from asking to quit and the
        // loop would not end otherwise.
        for (int i = 0; i < 5 && !_engine->QuitRequested(); ++i) _engine->RunFrame();
        EXPECT_EQ(calls > 0, c.hookCalled) << c.script;
        EXPECT_EQ(!_engine->QuitRequested(), c.keepsRunning) << c.script;
        // The next case needs an engine without this one's script or quit request. The swap
        // happens while `calls`, which the hook captures, still exists, and ends with SetUp so
        // that the fixture's own TearDown has an engine to shut down.
        TearDown();
        SetUp();
    }
}

TEST(RunnerTerminal, ShowsWarningsAndWhereTheLogIsUnlessAskedForEveryLine) {
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        const char* level;  // the log.level setting; nullptr: not set
        bool infoShown, warningShown;
    };
    // The two flags tell what must reach the error stream. The log file is checked apart from
    // them, as the level must not thin it out.
    const Case cases[] = {
        {"default", {}, nullptr, false, true},
        {"--verbose", {"--verbose"}, nullptr, true, true},
        {"log.level info", {}, "info", true, true},
        {"log.level error", {}, "error", false, false},
        {"--verbose beats the setting", {"--verbose"}, "error", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // An unknown setting is the warning every run gets here.
        eng::Json settings{{"no_such_setting", 1}};
        if (c.level) settings["log"] = {{"level", c.level}};
        std::ofstream(dir / "settings.json") << settings.dump();
        auto args = Headless(dir, {"--no-render", "--frames", "3", "--settings", (dir / "settings.json").string()});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RunResult r = RunLinkfall(args, dir.Path());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string logFile = (dir / "data" / "linkfall.log").string();
        EXPECT_EQ(r.err.find("[info] linkfall ") != std::string::npos, c.infoShown) << r.err;
        EXPECT_EQ(r.err.find("[warning] unknown setting \"no_such_setting\"") != std::string::npos, c.warningShown)
            << r.err;
        // The hint belongs to runs that hide info lines, so it is expected under level error too,
        // where even the warning is missing.
        EXPECT_EQ(r.err.find("the full log is in " + logFile) != std::string::npos, !c.infoShown) << r.err;
        const std::string file = ReadAll(logFile);
        EXPECT_NE(file.find("[info] linkfall "), std::string::npos) << "the file keeps every line";
        EXPECT_NE(file.find("[warning] unknown setting"), std::string::npos);
    }
}

TEST(RunnerTerminal, AnUnknownLogLevelIsAWarningAndLeavesTheDefault) {
    TempDir dir;
    // "loud" is no level: the run must still succeed, name the setting in a warning and keep info
    // lines hidden, as it does with no level set.
    std::ofstream(dir / "settings.json") << R"({"log": {"level": "loud"}})";
    RunResult r = RunLinkfall(Headless(dir, {"--no-render", "--frames", "3", "--settings",
                                             (dir / "settings.json").string()}), dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[warning] setting log.level"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[info]"), std::string::npos) << r.err;
}

}  // namespace

TEST(Runner, OnlyTrulyUnknownSettingsAreReportedHoweverEarlyTheRunEnds) {
    TempDir dir;
    std::ofstream(dir / "s.json") << R"({"center": {"base_url": ""}, "analytics": {"url": ""}, "bogus": 1})";
    std::ofstream(dir / "script.txt") << "log the game started\n";
    struct Case {
        const char* what;
        std::vector<std::string> more;
        bool warnsBogus;
    };
    // The first run stops after one frame. The second lasts until its script is over, and a script
    // does not start before GameStart.
    const Case cases[] = {
        {"ends before GameStart", {"--frames", "1"}, true},
        {"ends after GameStart", {"--script", (dir / "script.txt").string()}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> more{"--no-render", "--assets", LINKFALL_TEST_ASSETS, "--settings", (dir / "s.json").string()};
        more.insert(more.end(), c.more.begin(), c.more.end());
        RunResult r = RunLinkfall(Headless(dir, more), dir.Path());
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
        // The closing quote is left out here and in the next check, so that a longer name such as
        // center.base_url would be caught as well. For "bogus" the whole quoted name is wanted.
        EXPECT_EQ(r.err.find("unknown setting \"center"), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find("unknown setting \"analytics"), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find("unknown setting \"bogus\"") != std::string::npos, c.warnsBogus) << c.what << "\n" << r.err;
    }
}
