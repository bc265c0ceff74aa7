// The kit's configuration file: what it reads, what it refuses, and the defaults it fills in.
#include "PlinthKit.h"
#include "engine/core/Log.h"

namespace plinth_test {
namespace {

// Checks the kit's configuration, first as parsed text and then through a started kit. Parsing
// either gives a configuration, with defaults for absent fields and unusable banner sizes, or
// gives nothing and logs an error. The kit tests put a file in a scratch assets folder, or leave
// it out, and then run frames so the kit loads it. A loader set in code receives the file's result
// and can supply a configuration itself, and without one from either source the kit stays not
// started.
class ConfigTest : public KitTest {};

// The second member is a piece of the error line that the text must produce, so each case also
// fixes which kind of failure is reported.
struct BadFile {
    const char* text;
    const char* line;
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.text; }

class BadConfigTest : public KitTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadConfigTest, GivesNoConfigurationAndSaysWhy) {
    eng::log::Capture log;
    EXPECT_FALSE(PlinthConfig::ParseFileContent(GetParam().text));
    EXPECT_TRUE(log.Contains(GetParam().line, eng::log::Level::Error)) << GetParam().text;
    EXPECT_FALSE(log.Contains("Plinth load config success"));
}

// Expected when the text does not yield a JSON object: empty, blank, cut short, or valid JSON of
// another kind such as null or 42.
constexpr const char* NotRead = "Plinth fail to read config file";
// Expected when the object is read but a field has the wrong type. It is searched for in the log
// letter by letter, so its spelling must stay equal to the logged text.
constexpr const char* Unknown = "get config from file getting unknow error";

// Types are not converted: 300.5 is refused as a width, 1 as a bool and "yes" as a bool. One such
// field costs the whole configuration, unlike a whole number out of range, which just falls back
// to its default.
INSTANTIATE_TEST_SUITE_P(
    Files, BadConfigTest,
    ::testing::Values(BadFile{"", NotRead}, BadFile{"   \n", NotRead}, BadFile{"[1, 2]", NotRead},
                      BadFile{"\"text\"", NotRead}, BadFile{"42", NotRead}, BadFile{"{\"gameName\": ", NotRead},
                      BadFile{"null", NotRead}, BadFile{R"({"gameName": 5})", Unknown},
                      BadFile{R"({"rewardPlacementId": ["rv"]})", Unknown},
                      BadFile{R"({"bannerWidth": "wide"})", Unknown}, BadFile{R"({"bannerWidth": 300.5})", Unknown},
                      BadFile{R"({"bannerHeight": true})", Unknown}, BadFile{R"({"debug": "yes"})", Unknown},
                      BadFile{R"({"chn": 1})", Unknown}));

TEST_F(ConfigTest, ReadsEveryField) {
    auto c = PlinthConfig::ParseFileContent(R"({
        "gameName": "Linkfall", "attributionKey": "ak", "attributionKey2": "ak2", "attributionKey3": "ak3",
        "attributionChannel": "store", "mediationAppId": "app", "mediationAppKey": "key",
        "rewardPlacementId": "rv_1", "interstitialPlacementId": "it_1", "bannePlacementId": "bn_1",
        "bannerWidth": 640, "bannerHeight": 100, "chn": true, "adtag": "tag", "debug": true})");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->gameName, "Linkfall");
    EXPECT_EQ(c->attributionKey, "ak");
    EXPECT_EQ(c->attributionKey3, "ak3");
    EXPECT_EQ(c->attributionChannel, "store");
    // Not in the text above, yet it comes back as an empty string; other absent strings, such as
    // adtag, come back with no value.
    EXPECT_EQ(c->appleid, "");
    EXPECT_EQ(c->mediationAppId, "app");
    EXPECT_EQ(c->mediationAppKey, "key");
    EXPECT_EQ(c->rewardPlacementId, "rv_1");
    EXPECT_EQ(c->interstitialPlacementId, "it_1");
    EXPECT_EQ(c->bannePlacementId, "bn_1");
    EXPECT_EQ(c->bannerWidth, 640);
    EXPECT_EQ(c->bannerHeight, 100);
    EXPECT_TRUE(c->chn);
    EXPECT_EQ(c->adtag, "tag");
    EXPECT_TRUE(c->debug);
    std::string line = c->toString();
    // The line writes booleans as True and keeps a name whose value is empty, as appleid= shows.
    // It is also where attributionKey2 is checked.
    for (const char* field : {"gameName=Linkfall", "attributionKey2=ak2", "appleid=", "mediationAppKey=key",
                              "bannePlacementId=bn_1", "bannerWidth=640", "bannerHeight=100", "chn=True",
                              "adtag=tag", "debug=True"})
        EXPECT_NE(line.find(field), std::string::npos) << field;
}

TEST_F(ConfigTest, MissingFieldsTakeTheirDefaults) {
    // An explicit null counts as a missing field, not as a wrong type, so parsing still succeeds.
    auto c = PlinthConfig::ParseFileContent(R"({"gameName": null})");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->gameName);
    EXPECT_FALSE(c->rewardPlacementId);
    EXPECT_EQ(c->bannerWidth, 1070);
    EXPECT_EQ(c->bannerHeight, 178);
    EXPECT_FALSE(c->chn);
    EXPECT_FALSE(c->debug);
    EXPECT_FALSE(c->adtag);
}

// Holds the size expected after parsing, which for a refused value is the default and not the
// number in the JSON.
struct SizeCase {
    const char* json;
    int width, height;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.json; }

class BannerSizeTest : public KitTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(BannerSizeTest, ASizeThatCannotFitTheScreenFallsBackToTheDefault) {
    auto c = PlinthConfig::ParseFileContent(GetParam().json);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->bannerWidth, GetParam().width);
    EXPECT_EQ(c->bannerHeight, GetParam().height);
}

// The limits are inclusive: 1080 by 960 is kept, while 1081, 961, zero and negative sizes are
// replaced. 99999999999 does not fit a 32-bit int and must also end as the default, neither
// wrapping round to another number nor failing the file.
INSTANTIATE_TEST_SUITE_P(Sizes, BannerSizeTest,
                         ::testing::Values(SizeCase{R"({"bannerWidth": 320, "bannerHeight": 50})", 320, 50},
                                           SizeCase{R"({"bannerWidth": 1080, "bannerHeight": 960})", 1080, 960},
                                           SizeCase{R"({"bannerWidth": -5, "bannerHeight": -1})", 1070, 178},
                                           SizeCase{R"({"bannerWidth": 0, "bannerHeight": 0})", 1070, 178},
                                           SizeCase{R"({"bannerWidth": 1081, "bannerHeight": 961})", 1070, 178},
                                           SizeCase{R"({"bannerWidth": 2000000000})", 1070, 178},
                                           SizeCase{R"({"bannerHeight": 99999999999})", 1070, 178},
                                           SizeCase{R"({"bannerWidth": -99999999999})", 1070, 178}));

TEST_F(ConfigTest, TheDefaultsFollowTheScreen) {
    // Must come before parsing, because the defaults are worked out from the screen size at that
    // point.
    eng::Platform::SetScreenSize({540, 960});
    auto c = PlinthConfig::ParseFileContent("{}");
    ASSERT_TRUE(c);
    // The numbers fit a width ten less than the screen's, 540 - 10 = 530, and a height of a sixth
    // of that, 88.3 cut to 88. A screen 1080 wide gives the 1070 and 178 seen above in the same
    // way.
    EXPECT_EQ(c->bannerWidth, 530);
    EXPECT_EQ(c->bannerHeight, 88);
}

// The kit object reading its file from a packaged-assets folder of the test's own.
class KitConfigTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        eng::Platform::SetAssetsDir(_assets.Path());
    }
    // The assets folder is a process-wide setting, so it is put back; otherwise later tests would
    // look for their files in this test's scratch folder.
    void TearDown() override {
        KitTest::TearDown();
        eng::Platform::SetAssetsDir(LINKFALL_TEST_ASSETS);
    }
    void Write(const std::string& text) { ScratchDir::WriteBytes(_assets / PlinthConfig::fileName, text); }
    // The frames give the new component time to load its configuration before the caller looks at
    // it. The file, the loader and the settings must therefore be in place before this call.
    Plinth& StartKit() {
        Plinth& kit = eng::GameObject::Create("Plinth").AddComponent<Plinth>();
        Frames(3);
        return kit;
    }
    // Starts without a configuration file, so a test that does not call Write exercises the
    // missing-file path.
    ScratchDir _assets;
};

struct BrokenKitCase {
    const char* name;
    std::optional<std::string> file;  // none: no file at all
    const char* line;
};
void PrintTo(const BrokenKitCase& c, std::ostream* os) { *os << c.name; }

class BrokenKitTest : public KitConfigTest, public ::testing::WithParamInterface<BrokenKitCase> {};

TEST_P(BrokenKitTest, TheKitStaysNotStartedWithoutCrashing) {
    TrackSink sink;
    ScratchDir dir;
    // Gives analytics a working address, so that an empty sink later shows the kit not sending
    // rather than having nowhere to send. The two raw strings close around the address to form one
    // JSON object.
    ScratchDir::WriteBytes(dir / "s.json", R"({"analytics": {"url": ")" + sink.Url() + R"("}})");
    eng::Settings::Load(dir / "s.json");
    if (GetParam().file) Write(*GetParam().file);
    eng::log::Capture log;
    Plinth& kit = StartKit();
    EXPECT_TRUE(log.Contains(GetParam().line, eng::log::Level::Error));
    // Two errors are expected: the specific reason above, then this general one once neither file
    // nor code has given a configuration.
    EXPECT_TRUE(log.Contains("Plinth fail to get any config from file or code", eng::log::Level::Error));
    EXPECT_FALSE(kit.hasInit);
    EXPECT_FALSE(Plinth::config);
    Plinth::Log("still_queued");
    // Much longer than the start cool-down of about three seconds, so a sender that was running
    // would have emptied the queue.
    RunFor(40);
    SettleHttp();
    EXPECT_FALSE(PlinthAd::HasReward());
    EXPECT_FALSE(PlinthAd::HasInterstitial());
    EXPECT_TRUE(sink.Requests().empty());
    EXPECT_EQ(PlinthAnalytics::Main().Queued(), 1u);
    EXPECT_FALSE(Plinth::GetAttributionInfo());
}

// The last argument turns each case's name into part of the test's name, where GoogleTest does not
// accept spaces or punctuation. New names should stay plain letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, BrokenKitTest,
                         ::testing::Values(BrokenKitCase{"Missing", std::nullopt, NotRead},
                                           BrokenKitCase{"Empty", std::string(""), NotRead},
                                           BrokenKitCase{"NotAnObject", std::string("[\"rv_0001\"]"), NotRead},
                                           BrokenKitCase{"WrongTypes", std::string(R"({"debug": 1})"), Unknown}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitConfigTest, TheLoaderIsAskedFirstAndMaySupplyTheConfiguration) {
    eng::log::Capture log;
    // Starts out holding a configuration, so finding it empty later proves that the loader ran and
    // was handed nothing.
    std::optional<PlinthConfig> seen = PlinthConfig{};
    // Captures seen by reference, so the loader must not run after this test's body has ended. It
    // is set before the kit starts, as loading happens during the first frames.
    PlinthConfig::SetPlinthConfigLoader([&](std::optional<PlinthConfig> fromFile) {
        seen = fromFile;
        PlinthConfig c = AdConfig();
        c.attributionKey = "ak";
        return std::optional<PlinthConfig>(c);
    });
    Plinth& kit = StartKit();
    EXPECT_FALSE(seen) << "the missing file gives the loader nothing";
    EXPECT_TRUE(log.Contains("Plinth run config loader"));
    EXPECT_TRUE(log.Contains("config load finish and callback"));
    // With no file present, this can come only from the configuration the loader returned.
    EXPECT_TRUE(kit.hasInit);
    ASSERT_TRUE(Plinth::config);
    EXPECT_EQ(Plinth::config->rewardPlacementId, "rv_0001");
}

}  // namespace
}  // namespace plinth_test
