// Rule loading against small loopback servers, in fixed-step time: retries, the cache file,
// signing and every kind of bad answer.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ZavSampleAnswer.h"
#include "ZavServers.h"
#include "ZavTestSupport.h"
#include "engine/core/Settings.h"
#include "zav/ZavBase.h"
#include "zav/ZavConfigManager.h"
#include "zav/ZavSdk.h"

using namespace ZavNS;

namespace {

constexpr const char* kSecret = "zav-test-secret-18";
constexpr const char* kRulePath = "/v1/rule/get";
// Must be the name the loader itself uses inside the data folder, because the tests write, read
// and replace that file behind its back.
constexpr const char* kCache = "zav_config.dat";

// Drives one ZavConfigManager at a time. A test prepares the server and the cache file, calls
// Start() and then Finish(), and looks at what the finish callback left in `_finishCalls` and
// `_config`. SetUp() removes the cache, the settings and the address, so that nothing from an
// earlier test can feed a load.
class ConfigLoading : public ::testing::Test {
protected:
    void SetUp() override {
        zavtest::UseScratchData();
        std::filesystem::remove_all(zavtest::DataFile(kCache));
        eng::Settings::Clear();
        ::unsetenv("LINKFALL_CENTER_URL");
        ::setenv("LINKFALL_CENTER_SECRET", kSecret, 1);
        // Many checks look for "zav:" lines, and ZavBase::Log() writes those only while debug is
        // on.
        ZavBase::SetDebug(true);
    }
    void TearDown() override {
        ::unsetenv("LINKFALL_CENTER_URL");
        ::unsetenv("LINKFALL_CENTER_SECRET");
        eng::Settings::Clear();
        ZavBase::SetDebug(false);
        ZavBase::SetTimeouts(5000, 15000);
        std::filesystem::remove_all(zavtest::DataFile(kCache));
    }

    void Start(const std::string& baseUrl) {
        // An empty address leaves the variable as it is. It means "no address" only as long as no
        // earlier Start() in the same test has set one.
        if (!baseUrl.empty()) ::setenv("LINKFALL_CENTER_URL", baseUrl.c_str(), 1);
        // Replaces the manager of an earlier Start(). A test that loads repeatedly must set
        // `_finishCalls` back to 0 itself, or the wait in Finish() would hold at once.
        _manager = std::make_unique<ZavConfigManager>(
            _owner.GetGuard(),
            [this](std::shared_ptr<const ZavConfig> config) {
                ++_finishCalls;
                _config = std::move(config);
            },
            InitInfo{"linkfall", "idfa", "0.1.0", "device-1", "organic"});
        _manager->LoadConfig();
    }
    // Runs until the loading finished, then another 40 s of game time to catch any late request.
    bool Finish() {
        bool done = zavtest::RunUntil([this] { return _finishCalls > 0; });
        // 400 frames of 0.1 s are four times the 10-second retry wait, so a stray retry or a
        // second finish call would show up in the counts. The result was taken before these frames
        // and tells only whether loading ended in time.
        zavtest::RunFrames(400);
        return done;
    }
    static void WriteCache(const std::string& text) { ScratchDir::WriteBytes(zavtest::DataFile(kCache), text); }
    static std::string Cache() { return ScratchDir::ReadBytes(zavtest::DataFile(kCache)); }

    // Declared before the manager and therefore destroyed after it, so the lifetime behind the
    // guard lasts as long as the manager does.
    eng::Lifetime _owner;
    std::unique_ptr<ZavConfigManager> _manager;
    int _finishCalls = 0;
    std::shared_ptr<const ZavConfig> _config;
};

TEST_F(ConfigLoading, ASignedRequestLoadsTheRulesAndCachesTheAnswer) {
    zavtest::FaultServer server;
    server.Answer(kRulePath, 200, zavtest::SampleAnswerText());
    Start(server.Url());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(_finishCalls, 1);
    ASSERT_TRUE(_config);
    EXPECT_TRUE(_config->IsOK());
    EXPECT_EQ(_config->items.size(), 2u);
    EXPECT_EQ(Cache(), zavtest::SampleAnswerText());
    // A leftover temporary file would mean that the save stopped before its rename.
    EXPECT_FALSE(std::filesystem::exists(zavtest::DataFile(std::string(kCache) + ".tmp")));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].contentType, "application/json;charset=utf-8");
    // The digest is computed again from the bytes the server received followed by the secret, so a
    // body that changed after signing would not match.
    EXPECT_EQ(requests[0].sign, ZavBase::MD5(requests[0].body + kSecret));
    eng::Json body = eng::Json::parse(requests[0].body);
    EXPECT_EQ(body["device_id"], "device-1");
    EXPECT_EQ(body["package_info"]["game_id"], "linkfall");
}

// An answer with code 1 is a valid answer, not a failure. The loader therefore does not turn to
// the good cache: it delivers a config with that code, and the text of the refusal replaces the
// cached rules.
TEST_F(ConfigLoading, ARefusalIsCachedOverAGoodCacheAndGivesTheCode) {
    WriteCache(zavtest::SampleAnswerText());
    zavtest::FaultServer server;
    server.Answer(kRulePath, 200, zavtest::ClosedAnswerText());
    Start(server.Url());
    ASSERT_TRUE(Finish());
    ASSERT_TRUE(_config);
    EXPECT_EQ(_config->code, 1);
    EXPECT_EQ(Cache(), zavtest::ClosedAnswerText());
}

// Each failed request is followed by a wait, the last one included, so three sends go with three
// waits whose logged count runs 2, 1, 0. Only after the third wait does the loader give up, and
// the finish callback then gets a null config.
TEST_F(ConfigLoading, NetworkDownWithoutCacheGivesUpAfterThreeRequestsTenSecondsApart) {
    zavtest::TimedCapture log;
    Start("http://127.0.0.1:" + std::to_string(zavtest::ClosedPort()));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(_finishCalls, 1);
    EXPECT_FALSE(_config);
    std::vector<double> sends = log.TimesOf("zav:read to send ");
    std::vector<double> waits = log.TimesOf("zav:wait 10 seconds and try again.");
    ASSERT_EQ(sends.size(), 3u);
    ASSERT_EQ(waits.size(), 3u);
    for (size_t i = 1; i < sends.size(); ++i) {
        EXPECT_GE(sends[i] - sends[i - 1], 10.0);
        // The wait starts when the failure arrives, which on a loaded machine may be several frames
        // after the send; from there it is ten seconds of game time to the frame.
        EXPECT_GE(waits[i - 1], sends[i - 1]);
        // The 1e-6 absorbs the rounding from adding up steps of 0.1. The upper bound lets the wait
        // overshoot by less than two frames, 0.2 s.
        EXPECT_GE(sends[i] - waits[i - 1], 10.0 - 1e-6);
        EXPECT_LT(sends[i] - waits[i - 1], 10.0 + 2 * zavtest::kStep);
    }
    EXPECT_TRUE(log.Contains("zav:wait 10 seconds and try again. try times 2"));
    EXPECT_TRUE(log.Contains("zav:wait 10 seconds and try again. try times 1"));
    EXPECT_TRUE(log.Contains("zav:wait 10 seconds and try again. try times 0"));
    EXPECT_TRUE(log.Contains("zav:load config fail with try all times"));
    EXPECT_TRUE(log.Contains("zav:load from file error"));
}

// Without an address the load still goes through all three tries, each failing with code 0 and the
// text "no address", so callers see the same outcome as with a dead server.
TEST_F(ConfigLoading, NoBaseAddressFailsLikeAnUnreachableServer) {
    zavtest::TimedCapture log;
    Start("");
    ASSERT_TRUE(Finish());
    EXPECT_FALSE(_config);
    EXPECT_EQ(log.TimesOf("zav:read to send ").size(), 3u);
    EXPECT_TRUE(log.Contains("zav:load http config error0 no address"));
}

TEST_F(ConfigLoading, AFailedRequestFallsBackToTheCache) {
    WriteCache(zavtest::SampleAnswerText());
    zavtest::TimedCapture log;
    Start("http://127.0.0.1:" + std::to_string(zavtest::ClosedPort()));
    ASSERT_TRUE(Finish());
    ASSERT_TRUE(_config);
    EXPECT_EQ(_config->configVersion, "3");
    // A usable cache ends the loading after the first failed request; with no cache there would be
    // three sends.
    EXPECT_EQ(log.TimesOf("zav:read to send ").size(), 1u);
    EXPECT_TRUE(log.Contains("zav:load config from file zav_config.dat"));
    EXPECT_TRUE(log.Contains("zav:load from file success"));
}

TEST_F(ConfigLoading, AnUnreadableCacheCountsAsMissing) {
    // Text that is not JSON, an empty file, and valid JSON whose code is a string instead of a
    // number. Each must lead to the full three requests, as if no cache existed.
    for (const char* broken : {"garbage", "", "{\"state\":{\"code\":\"0\"}}"}) {
        WriteCache(broken);
        zavtest::TimedCapture log;
        _finishCalls = 0;
        Start("http://127.0.0.1:" + std::to_string(zavtest::ClosedPort()));
        ASSERT_TRUE(Finish()) << broken;
        EXPECT_FALSE(_config) << broken;
        EXPECT_EQ(log.TimesOf("zav:read to send ").size(), 3u) << broken;
        EXPECT_TRUE(log.Contains("zav:parse file error")) << broken;
    }
    // The loop leaves a regular file at this path, which would keep the folder from being created.
    std::filesystem::remove_all(zavtest::DataFile(kCache));
    std::filesystem::create_directory(zavtest::DataFile(kCache));
    _finishCalls = 0;
    Start("");
    ASSERT_TRUE(Finish());
    EXPECT_FALSE(_config);
}

TEST_F(ConfigLoading, ADamagedOrHostileCacheIsNoCache) {
    const std::string good = zavtest::SampleAnswerText();
    eng::Json negative = zavtest::SampleAnswer();
    negative["data"]["items"][0]["value"] = "-500";
    eng::Json inverted = zavtest::SampleAnswer();
    // The sample's first tier is "0,0.5,1.2"; swapping the last two numbers puts the larger one
    // first.
    inverted["data"]["cash_rule"]["params"] = {"0,1.2,0.5"};
    // Explicit lengths keep the NUL bytes: the three characters of the third case are the NUL and
    // both braces, where a plain literal would end at once. In the fourth case substr(1) drops the
    // opening brace of the good text, so its own "state" follows the one put in front.
    const std::string cases[] = {
        good.substr(0, good.size() / 2),                          // cut short
        std::string(good.size(), '\0'),                           // zeroed
        good + std::string("\0{}", 3),                            // text after a NUL byte
        R"({"state":{"code":1},)" + good.substr(1),               // a repeated key
        negative.dump(),                                          // negative money
        inverted.dump(),                                          // an inverted tier
        std::string(5000, '[') + std::string(5000, ']'),          // deep nesting
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        WriteCache(cases[i]);
        zavtest::TimedCapture log;
        _finishCalls = 0;
        // Cleared so that the check below sees only what this case delivers.
        _config.reset();
        Start("http://127.0.0.1:" + std::to_string(zavtest::ClosedPort()));
        ASSERT_TRUE(Finish());
        EXPECT_FALSE(_config);
        EXPECT_TRUE(log.Contains("zav:parse file error"));
    }
}

// Opening a FIFO for reading normally waits for a writer, and /dev/zero never reaches an end, so a
// loader that simply opened and read the path would stall the frame. For a link the target
// decides: one to a FIFO is reported as a FIFO, and one to nothing counts as a missing cache.
TEST_F(ConfigLoading, AnythingButARegularFileInTheCachesPlaceIsRefusedAtOnceWithItsReason) {
    namespace fs = std::filesystem;
    ScratchDir elsewhere;
    const fs::path fifo = elsewhere / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        // Null means that no read error may be logged for this case.
        const char* says;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "it is a FIFO"},
        {"a link to a FIFO", [&](const fs::path& p) { fs::create_symlink(fifo, p); }, "it is a FIFO"},
        {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "it is a character device"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder"},
        {"a link to nothing", [&](const fs::path& p) { fs::create_symlink(elsewhere / "none", p); }, nullptr},
    };
    for (const Case& c : cases) {
        // Removes a link itself and not what it points to, so the FIFO in the other folder stays.
        fs::remove_all(zavtest::DataFile(kCache));
        c.make(zavtest::DataFile(kCache));
        eng::log::Capture capture;
        _finishCalls = 0;
        Start("http://127.0.0.1:" + std::to_string(zavtest::ClosedPort()));
        ASSERT_TRUE(Finish()) << c.what;
        EXPECT_FALSE(_config) << c.what;
        const std::string line = std::string("zav:read file with ") + kCache + "catch exception: ";
        if (c.says)
            EXPECT_TRUE(capture.Contains(line + c.says, eng::log::Level::Error)) << c.what;
        else
            EXPECT_FALSE(capture.Contains(line)) << c.what << ": a missing cache is no error";
        EXPECT_TRUE(capture.Contains("zav:load from file error")) << c.what;
    }
    fs::remove_all(zavtest::DataFile(kCache));
}

TEST_F(ConfigLoading, EveryBadAnswerEndsInTheFailurePathWhileFramesKeepRunning) {
    eng::Json wrongType = zavtest::SampleAnswer();
    wrongType["data"]["items"][0]["value"] = 20000;
    eng::Json outOfRange = zavtest::SampleAnswer();
    // The largest unsigned 64-bit number, which no signed integer type of that width can hold.
    outOfRange["state"]["code"] = 18446744073709551615ULL;
    struct Case {
        const char* what;
        std::function<void(zavtest::FaultServer&)> script;
        const char* logged;
        int timeoutMs = zavtest::kAnsweredTimeoutMs;
    };
    // Some cases leave just one possible cause. The status 500 comes with a good body, so the
    // status alone must fail it, and the huge body is 300 KiB of spaces before a short JSON text,
    // so the log must name its size and not a parse error.
    const Case cases[] = {
        {"status 500", [](zavtest::FaultServer& s) { s.Answer(kRulePath, 500, zavtest::SampleAnswerText()); },
         "zav:zav:HTTP 500"},
        {"garbage", [](zavtest::FaultServer& s) { s.Answer(kRulePath, 200, "<html>oops</html>"); },
         "zav:zav:parse json error"},
        {"huge body", [](zavtest::FaultServer& s) { s.Answer(kRulePath, 200, std::string(300 * 1024, ' ') + "{}"); },
         "zav:zav:response too large"},
        {"deep nesting",
         [](zavtest::FaultServer& s) { s.Answer(kRulePath, 200, std::string(100000, '[') + std::string(100000, ']')); },
         "zav:zav:parse json error"},
        {"item value as a number", [&](zavtest::FaultServer& s) { s.Answer(kRulePath, 200, wrongType.dump()); },
         "zav:zav:parse json error"},
        {"code out of range", [&](zavtest::FaultServer& s) { s.Answer(kRulePath, 200, outOfRange.dump()); },
         "zav:zav:parse json error"},
        {"never answers", [](zavtest::FaultServer& s) { s.NeverAnswer(kRulePath); }, "zav:zav: http request failed",
         zavtest::kSilentTimeoutMs},
    };
    for (const Case& c : cases) {
        ZavBase::SetTimeouts(c.timeoutMs, c.timeoutMs);
        zavtest::FaultServer server;
        c.script(server);
        zavtest::TimedCapture log;
        _finishCalls = 0;
        Start(server.Url());
        int framesInFlight = 0;
        // The condition runs before each frame, so it also counts the frames that began with a
        // transfer under way. If a request blocked the main loop until its answer came, the count
        // would stay below the three expected further down.
        bool done = zavtest::RunUntil([&] {
            framesInFlight += eng::HttpClient::Main().ActiveCount() > 0;
            return _finishCalls > 0;
        });
        ASSERT_TRUE(done) << c.what;
        EXPECT_FALSE(_config) << c.what;
        // SetUp() removed the cache, so nothing ends the retries early and every kind of bad
        // answer costs the same three requests.
        EXPECT_EQ(server.Count(kRulePath), 3u) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        EXPECT_GE(framesInFlight, 3) << c.what;  // one frame per request at the very least
    }
}

// SetUp() clears the settings and this test unsets the variable, which leaves the secret empty.
// The header must still be sent, holding the digest of the body alone.
TEST_F(ConfigLoading, AnEmptySecretStillSignsTheBody) {
    ::unsetenv("LINKFALL_CENTER_SECRET");
    zavtest::FaultServer server;
    server.Answer(kRulePath, 200, zavtest::SampleAnswerText());
    Start(server.Url());
    ASSERT_TRUE(Finish());
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(requests[0].hasSign);
    EXPECT_EQ(requests[0].sign, ZavBase::MD5(requests[0].body));
}

TEST_F(ConfigLoading, SettingsGiveAddressAndSecretAndTheEnvironmentOverridesThem) {
    ScratchDir dir;
    // The base address ends in a slash here and has none in the environment variable below; both
    // must give URLs with a single slash before the path.
    ScratchDir::WriteBytes(dir / "settings.json",
                           R"({"center": {"base_url": "http://settings.example:1/", "secret": "settings-secret-18"}})");
    eng::Settings::Load(dir / "settings.json");
    ::unsetenv("LINKFALL_CENTER_SECRET");
    EXPECT_EQ(ZavSdk::RUlE_URL(), "http://settings.example:1/v1/rule/get");
    EXPECT_EQ(ZavSdk::CASH_URL(), "http://settings.example:1/v1/cash/review");
    EXPECT_EQ(ZavSdk::TIME_UTL(), "http://settings.example:1/timestamp");
    EXPECT_EQ(ZavSdk::SECRET(), "settings-secret-18");
    ::setenv("LINKFALL_CENTER_URL", "http://env.example:2", 1);
    ::setenv("LINKFALL_CENTER_SECRET", kSecret, 1);
    EXPECT_EQ(ZavSdk::RUlE_URL(), "http://env.example:2/v1/rule/get");
    EXPECT_EQ(ZavSdk::SECRET(), kSecret);
    // Confirms that both keys used in the settings file are known ones, so a misspelt or renamed
    // key would show up here.
    EXPECT_TRUE(eng::Settings::UnknownKeys().empty());
}

TEST_F(ConfigLoading, TheSecretIsNeverLogged) {
    zavtest::FaultServer server;
    // Failing answers take the load through all its retries, so the error and wait lines are
    // searched as well as the send lines.
    server.Answer(kRulePath, 500, "no");
    eng::log::Capture capture;
    Start(server.Url());
    ASSERT_TRUE(Finish());
    // With an empty log the loop below would pass without checking a single line.
    ASSERT_FALSE(capture.Lines().empty());
    for (const std::string& line : capture.Lines()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST_F(ConfigLoading, NothingRunsOnceTheOwnerHasGone) {
    zavtest::TimedCapture log;
    Start("");
    zavtest::RunFrames(20);  // the first request failed; the retry wait is running
    ASSERT_EQ(log.TimesOf("zav:read to send ").size(), 1u);
    // Ends the lifetime whose guard the manager was given, 2 s of game time into the test and so
    // within the 10-second wait. The 40 s that follow would have had room for the two remaining
    // requests and the finish callback, and none of them may happen, not even the report of a
    // failure.
    _owner.End();
    zavtest::RunFrames(400);
    EXPECT_EQ(log.TimesOf("zav:read to send ").size(), 1u);
    EXPECT_EQ(_finishCalls, 0);
}

TEST_F(ConfigLoading, DestroyingTheLoaderMidWaitIsSafe) {
    zavtest::TimedCapture log;
    Start("");
    zavtest::RunFrames(20);
    // Here the owner's lifetime goes on, so its guard cannot be what stops the retry: the pending
    // wait has to end with the manager itself.
    _manager.reset();
    zavtest::RunFrames(400);
    EXPECT_EQ(log.TimesOf("zav:read to send ").size(), 1u);
    EXPECT_EQ(_finishCalls, 0);
}

}  // namespace
