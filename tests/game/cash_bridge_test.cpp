// The reward bridge between a real center (rules from a loopback server) and a scripted ads
// bridge: the opening's order of effects and the routing of rewarded adverts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "plinth/AttributionInfo.h"
#include "sdk/GameZavController.h"
#include "sdk/IGameAD.h"
#include "sdk/UIPPCollectData.h"
#include "zav/ZavFakeHost.h"
#include "zav/ZavSampleAnswer.h"
#include "zav/ZavServers.h"
#include "zav/ZavTestSupport.h"
#include "zav/ZavSdk.h"

namespace ev = game::events;
using ZavNS::ZavSdk;

namespace {

// Stands in for the advert side of the bridge. It records each rewarded request and plays nothing,
// so no reward follows by itself: a test has to raise the EADEvent that a real video would end
// with.
class ScriptedAds : public game::IGameAD {
public:
    void ShowRewardAd(const std::string& placeId, bool useCoupon) override { shown.push_back({placeId, useCoupon}); }
    void ShowInterstitialAD(const std::string&) override {}
    void ShowWakeup(const std::string&) override {}
    void ShowIconAD() override {}
    void HideIconAD() override {}
    void ShowBannerAD() override {}
    void HideBannerAD() override {}
    bool IsInterstitialReady(const std::string&) const override { return false; }
    bool IsRewardReadyAD() const override { return ready; }
    bool GetRemoveADStatus() const override { return false; }

    // What IsRewardReadyAD answers; a test may flip it at any time, also after the center has
    // opened.
    bool ready = true;
    std::vector<std::pair<std::string, bool>> shown;
};

// Runs a real center against the loopback server and logs what reaches the event bus as short
// strings in `seen`. Tests compare those strings, so both the events and their order are checked.
class BridgeCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        zavtest::UseScratchData();
        zavtest::ClearZavPrefs();
        std::filesystem::remove_all(zavtest::DataFile("zav_config.dat"));
        eng::EventBus::Main().Clear();
        // The answers are in place before Opened() starts the center, whose requests would
        // otherwise find nothing to read.
        _server.Answer("/v1/rule/get", 200, zavtest::SampleAnswerText());
        _server.Answer("/timestamp", 200, R"({"timestamp": 1766448000000})");
        ::setenv("LINKFALL_CENTER_URL", _server.Url().c_str(), 1);
        ::setenv("LINKFALL_CENTER_SECRET", "bridge-secret-123", 1);
        auto& bus = eng::EventBus::Main();
        // The status is read inside the handler, so the " open" suffix tells whether the center
        // already counted as open at the moment of the event, not later.
        bus.Register(ev::EZAVOpen::Event, eng::EventBus::DefaultGroup, this, "open", [this](const std::any&) {
            seen.push_back(std::string("EZAVOpen") + (ZavSdk::zavStatus == ZavNS::ZavStatus::ZAV_OPEN ? " open" : ""));
        });
        // Three outcomes stay distinct: a payload of another type or none gives the bare name,
        // otherwise IsSuc adds " true" or " false".
        bus.Register(ev::EZavAdCollect::Event, eng::EventBus::DefaultGroup, this, "ad", [this](const std::any& a) {
            const auto* e = eng::As<ev::EZavAdCollect>(a);
            seen.push_back(!e ? "EZavAdCollect" : e->IsSuc ? "EZavAdCollect true" : "EZavAdCollect false");
        });
        // Only an opening event that carries a panel is logged; the check on CollectPanel also
        // guards the read of its EventName.
        bus.Register(ev::U2GPPCollect::Event, eng::EventBus::DefaultGroup, this, "collect", [this](const std::any& a) {
            if (const auto* e = eng::As<ev::U2GPPCollect>(a); e && e->Open && e->CollectPanel)
                seen.push_back("U2GPPCollect " + e->CollectPanel->EventName);
        });
    }
    void TearDown() override {
        // The bridge goes first, by hand: `ads` is declared after `_bridge`, so plain member
        // destruction would end the adverts while the bridge still refers to them.
        _bridge.reset();
        _objects.DestroyAll();
        zavtest::RunFrames(2);
        // The handlers capture this fixture and the bus outlives it, so they must be gone before
        // the next test raises anything.
        eng::EventBus::Main().Clear();
        ::unsetenv("LINKFALL_CENTER_URL");
        ::unsetenv("LINKFALL_CENTER_SECRET");
        zavtest::ClearZavPrefs();
    }
    // The center object, the bridge, then the attribution that starts the center.
    game::GameZavController& Opened() {
        _objects.Make(false);
        _bridge = std::make_unique<game::GameZavController>(ads);
        _bridge->GetAttribution(PlinthNS::AttributionInfo{"organic", {}, {}, {}});
        // An ASSERT cannot be used in a function that returns a value, so a center that never
        // opens fails the test here but the body still runs on.
        EXPECT_TRUE(zavtest::RunUntil([] { return ZavSdk::zavStatus == ZavNS::ZavStatus::ZAV_OPEN; }));
        return *_bridge;
    }

    zavtest::FaultServer _server;
    zavtest::SdkObjects _objects;
    std::unique_ptr<game::GameZavController> _bridge;
    ScriptedAds ads;
    std::vector<std::string> seen;
};

}  // namespace

TEST_F(BridgeCenterTest, OpeningStoresTheCenterThenAnnouncesItWhenOpen) {
    game::GameZavController& zav = Opened();
    EXPECT_TRUE(zav.HasZav());
    ASSERT_NE(zav.Config(), nullptr);
    EXPECT_NE(zav.ZavCallbackManager(), nullptr);
    EXPECT_EQ(zav.Config()->GetZavItemByIndex(0).value, 10000);
    // The bare "EZavAdCollect" comes before the center counts as open; "EZAVOpen" after.
    EXPECT_EQ(seen, (std::vector<std::string>{"EZavAdCollect", "EZAVOpen open"}));
    // The first field of the attribution passed in Opened() ends up as the channel.
    EXPECT_EQ(ZavSdk::GetInitInfo().channel, "organic");
}

TEST_F(BridgeCenterTest, AnAdvertCollectPaysOnlyForTheRewardOfItsOwnPlacement) {
    game::GameZavController& zav = Opened();
    // Drops the entries of the opening, so that the counts below start at the offer.
    seen.clear();
    zav.ShowGift();
    ASSERT_EQ(seen, std::vector<std::string>{"U2GPPCollect Gift"});
    EXPECT_EQ(zav.EventName(), "Gift");
    ASSERT_NE(zav.Result(), nullptr);
    EXPECT_EQ(zav.Result()->pickCondition, ZavNS::PickCondition::ad);

    // The request goes from the center's callback through the bridge to the scripted adverts,
    // under the placement of the current offer.
    zav.ZavCallbackManager()->TryToPlayAd("Gift");
    EXPECT_EQ(ads.shown, (std::vector<std::pair<std::string, bool>>{{"Gift", false}}));
    struct Case {
        const char* placement;
        ev::ADStatus status;
    };
    // Rewards of props, videos closed without reward, other placements: none reaches the center.
    for (Case c : {Case{"ShuffleProp", ev::ADStatus::GIVEN}, Case{"Gift", ev::ADStatus::CLOSE},
                   Case{"Gift", ev::ADStatus::SHOW}, Case{"Repeat", ev::ADStatus::GIVEN}}) {
        // Each case misses on one point: ShuffleProp and Repeat are GIVEN for another placement,
        // while Gift comes with a status other than GIVEN.
        eng::EventBus::Main().Raise(ev::EADEvent::Event, ev::EADEvent{c.placement, c.status});
    }
    // The one entry is still the offer itself; a forwarded result, true or false, would have made
    // it two.
    EXPECT_EQ(seen.size(), 1u);
    // Taken as a starting value, so the check holds whatever the stored counter was before.
    int adsBefore = ZavSdk::GetAchievementManager()->GetAchievement(ZavNS::ZavAchievementManager::kShowAdNumber);
    eng::EventBus::Main().Raise(ev::EADEvent::Event, ev::EADEvent{"Gift", ev::ADStatus::GIVEN});
    EXPECT_EQ(seen.back(), "EZavAdCollect true");
    EXPECT_EQ(ZavSdk::GetAchievementManager()->GetAchievement(ZavNS::ZavAchievementManager::kShowAdNumber),
              adsBefore + 1);
}

TEST_F(BridgeCenterTest, ANewerCollectTakesOverTheAdvertMatch) {
    game::GameZavController& zav = Opened();
    zav.ShowGift();
    // The second offer replaces the first as the current event, and the name to match changes from
    // Gift to FreePP.
    zav.ShowFreePP();
    seen.clear();
    // This reward would have paid a moment earlier; now it names an offer that is no longer
    // current.
    eng::EventBus::Main().Raise(ev::EADEvent::Event, ev::EADEvent{"Gift", ev::ADStatus::GIVEN});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(zav.EventName(), "FreePP");
}

TEST_F(BridgeCenterTest, WithoutAReadyVideoTheCenterIsToldAtOnce) {
    game::GameZavController& zav = Opened();
    ads.ready = false;
    zav.ShowGift();
    seen.clear();
    // No frame runs between this call and the checks, so the refusal must arrive within the call
    // itself.
    zav.ZavCallbackManager()->TryToPlayAd("Gift");
    EXPECT_TRUE(ads.shown.empty());
    EXPECT_EQ(seen, std::vector<std::string>{"EZavAdCollect false"});
}

TEST_F(BridgeCenterTest, ADisposedBridgeNoLongerHearsTheCenter) {
    game::GameZavController& zav = Opened();
    zav.Dispose();
    seen.clear();
    // Asks the center directly, past the disposed bridge. The fixture's own handlers are still
    // registered, so an offer passed on would show up in `seen`.
    ZavSdk::ShowCollectWithEvent("Gift");
    EXPECT_TRUE(seen.empty());
    // The center must not keep a pointer to the bridge, which TearDown destroys before the
    // center's objects.
    EXPECT_EQ(ZavSdk::instance->zavUIInterface, nullptr);
}
