// The kit object: its start from a good configuration, its analytics, its one instance, its dump.
#include "PlinthKit.h"
#include "engine/core/Log.h"

namespace plinth_test {
namespace {

// Starts the whole kit from a configuration file in a scratch assets folder and checks what comes
// out of it: batches at a local sink, log lines, adverts and the dump. A test writes its settings
// first and then adds the Plinth component, which starts on its first frame and not when it is
// added. From there Run steps the frames and settles HTTP after each. Tests that set no endpoint
// see their events stay in the queue.
constexpr const char* GoodConfig = R"({
    "gameName": "Linkfall", "attributionKey": "TEST-KEY", "attributionChannel": "store",
    "mediationAppId": "test_app", "mediationAppKey": "test_key", "rewardPlacementId": "rv_0001",
    "interstitialPlacementId": "it_0001", "bannePlacementId": "bn_0001", "adtag": "tag"})";

class KitStartTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        eng::Platform::SetAssetsDir(_assets.Path());
        // Written before any kit object exists, so a test may still overwrite it ahead of the
        // kit's start.
        ScratchDir::WriteBytes(_assets / PlinthConfig::fileName, GoodConfig);
    }
    void TearDown() override {
        // The base teardown goes first, while the scratch folder is still the assets folder. Then
        // the usual test assets are put back, so that later tests in this process do not look in a
        // deleted folder.
        KitTest::TearDown();
        eng::Platform::SetAssetsDir(LINKFALL_TEST_ASSETS);
    }
    // Tests call this before they add the kit, so that the endpoints and advert options are in
    // place when it starts.
    void UseSettings(const std::string& json) {
        ScratchDir::WriteBytes(_assets / "settings.json", json);
        eng::Settings::Load(_assets / "settings.json");
    }
    void Run(double seconds) {
        // The 1e-9 absorbs rounding in the summed t: were t to end a hair below seconds, the loop
        // would otherwise run one frame too many.
        for (double t = 0; t < seconds - 1e-9; t += Step) {
            Frame();
            SettleHttp();
        }
    }
    // A record carries its value as JSON text inside JSON, so it takes a second parse. A record
    // without a value gives an empty object; a value that is there must parse, because the result
    // is dereferenced directly.
    static eng::Json ValueOf(const eng::Json& record) { return *eng::ParseJson(record.value("value", "{}")); }

    ScratchDir _assets;
};

TEST_F(KitStartTest, StartsOnItsFirstFrameAndShipsGameStartFirst) {
    TrackSink sink;
    // The raw string is cut in two to splice in the sink's address. A load of 100 ms lets adverts
    // become ready well within the 4 s run.
    UseSettings(R"({"analytics": {"url": ")" + sink.Url() + R"("}, "ads": {"load_ms": 100}})");
    eng::log::Capture log;
    Plinth::SetAttributionInfoListener([](const AttributionInfo&) {});
    Plinth& kit = eng::GameObject::Create("Plinth").AddComponent<Plinth>();
    EXPECT_FALSE(kit.hasInit);
    Frame();
    ASSERT_TRUE(kit.hasInit);
    EXPECT_TRUE(log.Contains("Plinth load config success from file"));
    EXPECT_TRUE(log.Contains("init sdk with v0.2.2 TestAttribution 1.0.0-test"));
    EXPECT_TRUE(MainThreadDispatcher::Exists());
    EXPECT_EQ(kit.staticInfo.gameName, "Linkfall");
    EXPECT_EQ(kit.staticInfo.platform, "android");
    EXPECT_EQ(kit.staticInfo.pn, "com.linkfall.game");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the session id begins with the device id and an underscore.
    EXPECT_EQ(kit.staticInfo.sessionId.rfind(kit.staticInfo.deviceid + "_", 0), 0u);
    EXPECT_EQ(Plinth::GetStaticInfo().deviceid, eng::Platform::DeviceId());

    Run(4);
    auto batches = sink.Batches();
    ASSERT_FALSE(batches.empty());
    // game_start has to hold index 0 as well as the first place in the batch: nothing may be
    // logged ahead of it.
    const eng::Json& first = batches[0][0];
    EXPECT_EQ(first.value("ev", ""), "game_start");
    EXPECT_EQ(first.value("logIndex", ""), "0");
    EXPECT_EQ(first.value("gameName", ""), "Linkfall");
    EXPECT_EQ(first.value("platform", ""), "android");
    EXPECT_EQ(first.value("attrid", ""), Plinth::Attribution().GetAttributionDeviceId());
    eng::Json start = ValueOf(first);
    EXPECT_EQ(start.value("version", ""), "v0.2.2");
    EXPECT_EQ(start.value("debug", ""), "False");
    EXPECT_EQ(start.value("attr_name", ""), "TestAttribution");
    EXPECT_EQ(start.value("testmediation_version", ""), "1.0.0-test");
    EXPECT_EQ(start.value("channel", ""), "store");
    EXPECT_EQ(start.value("adtag", ""), "tag");
    EXPECT_FALSE(start.contains("band"));
    EXPECT_EQ(batches[0][1].value("ev", ""), "heartbeat");

    std::vector<std::string> events;
    for (auto& batch : batches)
        for (auto& record : batch) events.push_back(record.value("ev", ""));
    // Adverts and attribution answer in their own time, so their events are looked for in all the
    // batches and not at a fixed place.
    EXPECT_NE(std::find(events.begin(), events.end(), "ad_load"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "attr_on"), events.end());
    EXPECT_TRUE(PlinthAd::HasReward());
}

TEST_F(KitStartTest, TheAttributionListenerGetsTheInstallOnce) {
    std::vector<std::optional<std::string>> networks;
    Plinth::SetAttributionInfoListener([&](const AttributionInfo& info) { networks.push_back(info.network); });
    eng::GameObject::Create("Plinth").AddComponent<Plinth>();
    Run(3);
    // Comparing the whole list catches a second call as well as a missing one.
    EXPECT_EQ(networks, (std::vector<std::optional<std::string>>{"Organic"}));
    ASSERT_TRUE(Plinth::GetAttributionInfo());
    EXPECT_EQ(Plinth::GetAttributionInfo()->network, "Organic");
}

TEST_F(KitStartTest, ChnSendsEveryBatchToTheChinaEndpoint) {
    // Swaps the closing brace for one more field and a new brace, which keeps the text valid JSON,
    // and overwrites the file from SetUp before the kit reads it.
    ScratchDir::WriteBytes(_assets / PlinthConfig::fileName,
                           std::string(GoodConfig).replace(std::string(GoodConfig).rfind('}'), 1, R"(, "chn": true})"));
    TrackSink overseas, china;
    UseSettings(R"({"analytics": {"url": ")" + overseas.Url() + R"(", "chn_url": ")" + china.Url() + R"("}})");
    eng::log::Capture log;
    eng::GameObject::Create("Plinth").AddComponent<Plinth>();
    Run(14);  // the batch at 3 s, and the one with the 10-second heartbeat
    EXPECT_TRUE(log.Contains("set to upload log to chn"));
    EXPECT_TRUE(overseas.Requests().empty());
    EXPECT_GE(china.Requests().size(), 2u);
}

TEST_F(KitStartTest, WithoutAnEndpointEventsStayQueuedAndTheLogSaysSoOnce) {
    eng::log::Capture log;
    eng::GameObject::Create("Plinth").AddComponent<Plinth>();
    Run(20);
    int lines = 0;
    // The comparison adds 1 for a matching line and 0 for any other.
    for (const auto& line : log.Lines()) lines += line.find("no analytics endpoint") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // game_start and the heartbeats at 0 and 10 s make three, so at least one other event has to
    // be waiting too.
    EXPECT_GT(PlinthAnalytics::Main().Queued(), 3u);
}

TEST_F(KitStartTest, ASecondKitObjectRemovesItselfAndTheFirstRunsOn) {
    Plinth& first = eng::GameObject::Create("Plinth").AddComponent<Plinth>();
    Frame();
    eng::GameObject& copy = eng::GameObject::Create("Plinth");
    copy.AddComponent<Plinth>();
    // Checked before another frame runs: the copy has to go while it is being added, not at its
    // first update.
    EXPECT_TRUE(copy.Destroyed());
    EXPECT_EQ(Plinth::instance, &first);
    Run(2);
    EXPECT_TRUE(first.hasInit);
    EXPECT_TRUE(PlinthAd::HasReward());
}

TEST_F(KitStartTest, TheDumpShowsAdvertsAnalyticsAndAttribution) {
    eng::GameObject::Create("Plinth").AddComponent<Plinth>();
    // Built before any frame has run, so the kit has not started and there is no install to show.
    eng::Json before = eng::Dump::Build();
    EXPECT_EQ(before["attribution"], nullptr);
    Run(3);
    PlinthAd::ShowBanner(BannerPos::BOTTOM);
    Run(0.1);
    eng::Json dump = eng::Dump::Build();
    EXPECT_EQ(dump["ads"], (eng::Json{{"reward", "SUCCESS"},
                                       {"inter", "SUCCESS"},
                                       {"banner", "SUCCESS"},
                                       {"playing", false},
                                       {"banner_shown", true}}));
    EXPECT_EQ(dump["analytics"]["sent_batches"], 0);
    EXPECT_EQ(dump["analytics"]["dropped"], 0);
    // Indexes count up from 0, so the next index equals the number of records made. With no
    // endpoint set none has left, and with none dropped all of them must still be queued.
    EXPECT_EQ(dump["analytics"]["queued"].get<int>(), dump["analytics"]["next_index"].get<int>());
    EXPECT_EQ(dump["attribution"]["network"], "Organic");
    PlinthAd::ShowReward("ShuffleProp");
    Run(0.1);
    EXPECT_EQ(eng::Dump::Build()["ads"]["playing"], true);
}

TEST_F(KitStartTest, TheKitsEndIsTheEndOfTheRun) {
    eng::GameObject& object = eng::GameObject::Create("Plinth");
    object.AddComponent<Plinth>();
    Run(3);
    // Leaves an advert on screen, so that the kit's end has an overlay to take down.
    PlinthAd::ShowReward("ShuffleProp");
    Run(0.1);
    ASSERT_NE(eng::GameObject::Find("TestAd"), nullptr);
    eng::GameObject::Destroy(object);
    Frame();
    EXPECT_EQ(Plinth::instance, nullptr);
    EXPECT_FALSE(PlinthAd::HasReward());
    EXPECT_EQ(eng::GameObject::Find("TestAd"), nullptr);
    // The queue and the log index are reached through statics that outlive the object, so they
    // have to be reset for a new kit to begin again at index 0.
    EXPECT_EQ(PlinthAnalytics::Main().Queued(), 0u);
    EXPECT_EQ(PlinthLogItem::NextIndex(), 0);
    EXPECT_FALSE(eng::Dump::HasSection("ads"));
}

TEST_F(KitStartTest, APaymentIsLoggedWithItsPriceAsText) {
    TrackSink sink;
    UseSettings(R"({"analytics": {"url": ")" + sink.Url() + R"("}})");
    eng::GameObject::Create("Plinth").AddComponent<Plinth>();
    // One frame first, so that the kit has started before the payment is logged. The 4 s below
    // reach past the first batch, which leaves at about 3 s.
    Frame();
    Plinth::LogPaySuccess("play", "t1", "coins", "2024-06-01", 4.99, "$4.99", "USD");
    Run(4);
    bool found = false;
    for (auto& batch : sink.Batches())
        for (auto& record : batch)
            if (record.value("ev", "") == "pay_success") {
                found = true;
                // The whole object is compared, so an extra field fails too. The price goes in as
                // the number 4.99 and comes out as the text "4.99".
                EXPECT_EQ(ValueOf(record), (eng::Json{{"store", "play"}, {"transactionID", "t1"}, {"productID", "coins"},
                                                      {"purchaseDate", "2024-06-01"}, {"currency", "USD"},
                                                      {"priceString", "$4.99"}, {"price", "4.99"}}));
            }
    // Without this the test would pass when no payment arrived at all, since the loop would simply
    // match nothing.
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace plinth_test
