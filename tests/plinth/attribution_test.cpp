// Attribution: the test SDK's conversion data, turned into the info the game's listener gets once.
#include "PlinthKit.h"
#include "engine/core/Log.h"
#include "plinth/InstallAttributionHelper.h"

namespace plinth_test {
namespace {

using testsdk::TestAttributionSdk;

// Runs the attribution helper against a test SDK and checks what becomes of its conversion data.
// Init starts the SDK when the configuration has a key; its reports arrive as frames run, are
// mapped to the helper's info, and reach the listener once. The parameterised cases skip the SDK
// and hand JSON straight to the mapping.
class AttributionTest : public KitTest {
protected:
    // Init needs a key to start the SDK, so tests that expect data begin from this configuration.
    PlinthConfig Keyed() {
        PlinthConfig c;
        c.attributionKey = "TEST-KEY";
        return c;
    }
    // Frames with the helper's per-frame step, as the started kit runs it.
    void Run(InstallAttributionHelper& helper, double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += Step) {
            Frame();
            helper.Update();
        }
    }
    // Calls Create each time, so a test uses it for its single Init and does not call it again to
    // find the same object.
    eng::GameObject& Owner() { return eng::GameObject::Create("Kit"); }
};

TEST_F(AttributionTest, TheListenerIsCalledOnceThoughConversionDataCameThreeTimes) {
    TestAttributionSdk::Options options;
    options.reports = 3;
    InstallAttributionHelper helper(options);
    std::vector<AttributionInfo> calls;
    helper.attributionInfoDelegate = [&](const AttributionInfo& info) { calls.push_back(info); };
    helper.Init(Owner(), Keyed());
    // Stops before the first report is due, which shows that Init itself does not call the
    // listener.
    Run(helper, 0.9);
    EXPECT_TRUE(calls.empty());
    Run(helper, 5);
    // Confirms that all three reports really came; otherwise a single listener call would prove
    // nothing.
    EXPECT_EQ(helper.Sdk().Reported(), 3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].network, "Organic");
    // Organic data gives an empty createive but no campaign at all, while non-organic data leaves
    // createive without a value.
    EXPECT_EQ(calls[0].createive, "");
    EXPECT_FALSE(calls[0].campaign);
    EXPECT_TRUE(helper.hasCall);
    EXPECT_EQ(PlinthAnalytics::Main().Queued(), 1u) << "one attr_on event";
}

TEST_F(AttributionTest, AListenerSetAfterTheDataArrivedIsStillCalledOnce) {
    InstallAttributionHelper helper(TestAttributionSdk::Options{});
    helper.Init(Owner(), Keyed());
    Run(helper, 2);
    // The data must be held before the listener is set, or this would merely repeat the ordinary
    // order of events.
    ASSERT_TRUE(helper.info);
    int calls = 0;
    helper.attributionInfoDelegate = [&](const AttributionInfo&) { ++calls; };
    // Many more frames run after the first call, so a helper that called its listener on each
    // update would be caught.
    Run(helper, 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(AttributionTest, NonOrganicDataNamesTheNetworkCampaignAndSite) {
    TestAttributionSdk::Options options;
    options.nonOrganic = true;
    options.mediaSource = "adnet";
    options.campaign = "spring";
    options.siteId = "site7";
    InstallAttributionHelper helper(options);
    helper.Init(Owner(), Keyed());
    Run(helper, 1.5);
    ASSERT_TRUE(helper.info);
    EXPECT_EQ(helper.info->network, "adnet");
    EXPECT_EQ(helper.info->campaign, "spring");
    // The SDK's site id ends up in adgroup.
    EXPECT_EQ(helper.info->adgroup, "site7");
    EXPECT_FALSE(helper.info->createive);
}

// A nullopt here means that the mapped info must have no value, which differs from an empty
// string.
struct DataCase {
    const char* json;
    std::optional<std::string> network, campaign;
};
// GoogleTest finds this through the type's namespace and prints the JSON when a case fails;
// without it the struct would be shown as raw bytes.
void PrintTo(const DataCase& c, std::ostream* os) { *os << c.json; }

class ConversionDataTest : public KitTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(ConversionDataTest, MapsTheSdksMap) {
    InstallAttributionHelper helper(TestAttributionSdk::Options{});
    // Needs neither Init nor a key. The dereference requires text that parses, so even the odd
    // cases are valid JSON.
    helper.OnConversionData(*eng::ParseJson(GetParam().json));
    ASSERT_TRUE(helper.info);
    EXPECT_EQ(helper.info->network, GetParam().network);
    EXPECT_EQ(helper.info->campaign, GetParam().campaign);
}

// The status is matched with its case: "non-organic" counts as Organic even with a media source. A
// missing status or a value that is not a map does too. For "Non-organic", a missing source leaves
// the network unset, and the numeric campaign 3 is dropped rather than turned into text.
INSTANTIATE_TEST_SUITE_P(
    Maps, ConversionDataTest,
    ::testing::Values(DataCase{R"({"af_status": "Organic"})", "Organic", std::nullopt},
                      DataCase{R"({})", "Organic", std::nullopt},
                      DataCase{R"({"af_status": "non-organic", "media_source": "x"})", "Organic", std::nullopt},
                      DataCase{R"({"af_status": "Non-organic", "media_source": "x", "campaign": 3})", "x", std::nullopt},
                      DataCase{R"({"af_status": "Non-organic"})", std::nullopt, std::nullopt},
                      DataCase{R"(["not", "a", "map"])", "Organic", std::nullopt}));

TEST_F(AttributionTest, WithoutAKeyTheSdkIsNotStarted) {
    eng::log::Capture log;
    InstallAttributionHelper helper(TestAttributionSdk::Options{});
    helper.Init(Owner(), PlinthConfig{});
    // Twice the 1.5 s within which a keyed helper has its data, so the absence of info is not a
    // matter of timing.
    Run(helper, 3);
    EXPECT_TRUE(log.Contains("attributionKey", eng::log::Level::Error));
    EXPECT_FALSE(helper.Sdk().Started());
    EXPECT_FALSE(helper.info);
}

TEST_F(AttributionTest, TheSdkTakesTheDebugFlagAndKeepsOneDeviceId) {
    InstallAttributionHelper helper(TestAttributionSdk::Options{});
    PlinthConfig c = Keyed();
    c.debug = true;
    helper.Init(Owner(), c);
    EXPECT_TRUE(helper.Sdk().IsDebug());
    EXPECT_TRUE(helper.Sdk().CollectsAndroidId());
    // The id is asked of a second, separate helper, so it cannot simply be remembered inside one
    // instance.
    EXPECT_EQ(helper.GetAttributionDeviceId(), InstallAttributionHelper(TestAttributionSdk::Options{}).GetAttributionDeviceId());
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(helper.GetAttributionDeviceId().rfind("test-", 0), 0u);
}

}  // namespace
}  // namespace plinth_test
