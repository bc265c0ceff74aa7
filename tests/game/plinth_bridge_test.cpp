// The game's ads bridge over the kit: "EADEvent" from coupons, rewarded videos and interstitials.
#include "plinth/PlinthKit.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"
#include "sdk/GameADController.h"

namespace plinth_test {
namespace {

namespace ev = game::events;

// Records every EADEvent raised on the main bus, so a test can compare the exact sequence of
// statuses and the placement each one carries.
class AdsBridgeTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        eng::EventBus::Main().Clear();
        // The handler captures this, so TearDown clears the bus while the fixture is still alive.
        // A payload of another type makes As return null and is ignored.
        eng::EventBus::Main().Register(ev::EADEvent::Event, eng::EventBus::DefaultGroup, this, "ad",
                                       [this](const std::any& a) {
                                           if (auto* e = eng::As<ev::EADEvent>(a)) events.push_back(*e);
                                       });
    }
    void TearDown() override {
        eng::EventBus::Main().Clear();
        KitTest::TearDown();
    }
    // The kit's adverts over a quick test SDK, with the bridge as the game's listener.
    void StartAdverts(std::unique_ptr<AdHarness>& ads) {
        ads = std::make_unique<AdHarness>(testsdk::TestMediationSdk::Options{100, 1.0, 2});
        // Constructing the bridge is enough to hook it into the kit. It is built before Start, so
        // its hooks are in place when the kit comes up, and as a member it outlives the harness,
        // which is local to each test.
        bridge = std::make_unique<game::GameADController>();
        ads->Start();
        ads->RunFor(0.5);
    }
    std::vector<ev::ADStatus> Statuses() const {
        std::vector<ev::ADStatus> out;
        for (auto& e : events) out.push_back(e.Status);
        return out;
    }

    std::vector<ev::EADEvent> events;
    std::unique_ptr<game::GameADController> bridge;
};

// No time passes between the call and the first check, so the event must be raised inside
// ShowRewardAd. The extra second then shows that no advert appears and the reward is not granted
// twice.
TEST_F(AdsBridgeTest, ACouponGrantsTheRewardBeforeTheCallReturnsWithoutAnAdvert) {
    std::unique_ptr<AdHarness> ads;
    StartAdverts(ads);
    bridge->ShowRewardAd("DoubleProp", true);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ADUnitID, "DoubleProp");
    EXPECT_EQ(events[0].Status, ev::ADStatus::GIVEN);
    ads->RunFor(1);
    EXPECT_FALSE(ads->Sdk().Showing());
    EXPECT_EQ(events.size(), 1u);
}

// A video watched to the end gives OPEN and GIVEN only: closing it afterwards adds no CLOSE.
TEST_F(AdsBridgeTest, AWatchedRewardedVideoOpensAndThenGivesForItsPlacement) {
    std::unique_ptr<AdHarness> ads;
    StartAdverts(ads);
    ASSERT_TRUE(bridge->IsRewardReadyAD());
    bridge->ShowRewardAd("ShuffleProp", false);
    ads->RunFor(2.5);
    ASSERT_TRUE(AdHarness::Click("TestAd/CloseBtn"));
    ads->RunFor(0.1);
    EXPECT_EQ(Statuses(), (std::vector<ev::ADStatus>{ev::ADStatus::OPEN, ev::ADStatus::GIVEN}));
    for (auto& e : events) EXPECT_EQ(e.ADUnitID, "ShuffleProp");
}

TEST_F(AdsBridgeTest, AnEarlyCloseRaisesCloseAndNeverGiven) {
    std::unique_ptr<AdHarness> ads;
    StartAdverts(ads);
    bridge->ShowRewardAd("FilterProp", false);
    ads->RunFor(0.5);
    ASSERT_TRUE(AdHarness::Click("TestAd/ClickBtn"));
    ASSERT_TRUE(AdHarness::Click("TestAd/CloseBtn"));
    // The long run after closing leaves time for a late GIVEN, which must not come.
    ads->RunFor(5);
    EXPECT_EQ(Statuses(), (std::vector<ev::ADStatus>{ev::ADStatus::OPEN, ev::ADStatus::CLICK, ev::ADStatus::CLOSE}));
    for (auto& e : events) EXPECT_EQ(e.ADUnitID, "FilterProp");
}

// An interstitial reports its opening as SHOW, where a rewarded video reports OPEN. Readiness is
// asked for with an arbitrary name, so it does not depend on the placement.
TEST_F(AdsBridgeTest, AnInterstitialRaisesShowThenCloseWithItsPlacement) {
    std::unique_ptr<AdHarness> ads;
    StartAdverts(ads);
    ASSERT_TRUE(bridge->IsInterstitialReady("anything"));
    bridge->ShowInterstitialAD(game::GameADController::AdPlace_Inst);
    ads->RunFor(0.1);
    ASSERT_TRUE(AdHarness::Click("TestAd/CloseBtn"));
    ads->RunFor(0.1);
    ASSERT_EQ(Statuses(), (std::vector<ev::ADStatus>{ev::ADStatus::SHOW, ev::ADStatus::CLOSE}));
    for (auto& e : events) EXPECT_EQ(e.ADUnitID, "AdPlace_Inst");
}

// The harness is built by hand because StartAdverts passes 1.0 where this test needs 0.0, which
// keeps every advert from becoming ready. Callers get no event at all in this state, so code that
// waits for an answer has to ask for readiness first.
TEST_F(AdsBridgeTest, WithNothingReadyNothingIsShownAndNoEventFollows) {
    std::unique_ptr<AdHarness> ads = std::make_unique<AdHarness>(testsdk::TestMediationSdk::Options{100, 0.0, 2});
    bridge = std::make_unique<game::GameADController>();
    ads->Start();
    ads->RunFor(1);
    EXPECT_FALSE(bridge->IsRewardReadyAD());
    EXPECT_FALSE(bridge->IsInterstitialReady(game::GameADController::AdPlace_Inst));
    bridge->ShowRewardAd("ShuffleProp", false);
    bridge->ShowInterstitialAD(game::GameADController::AdPlace_Inst);
    ads->RunFor(1);
    EXPECT_EQ(eng::GameObject::Find("TestAd"), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(AdsBridgeTest, TheBannerShowsAtTheBottomAndHides) {
    std::unique_ptr<AdHarness> ads;
    StartAdverts(ads);
    bridge->ShowBannerAD();
    // The banner is checked a frame after each call, for showing and hiding alike.
    ads->Frame();
    EXPECT_EQ(ads->Sdk().BannerPosition(), BannerPos::BOTTOM);
    bridge->HideBannerAD();
    ads->Frame();
    EXPECT_FALSE(ads->Sdk().BannerVisible());
    EXPECT_FALSE(bridge->GetRemoveADStatus());
    EXPECT_FALSE(bridge->GetAbtConfig<int>("ShuffleProp"));
}

// The listeners and the config loader are static and outlive any one bridge, so Dispose has to
// clear them or the kit would keep pointing at a destroyed object.
TEST_F(AdsBridgeTest, TheBridgeHooksIntoTheKitAndLetsGoWhenDisposed) {
    auto bridgeHere = std::make_unique<game::GameADController>();
    EXPECT_EQ(PlinthAd::RewardedVideoListener(), bridgeHere.get());
    EXPECT_EQ(PlinthAd::InterstitialAdListener(), bridgeHere.get());
    EXPECT_EQ(PlinthAd::BannerAdListener(), bridgeHere.get());
    ASSERT_TRUE(PlinthConfig::configLoader);
    // The capture must exist before the loader runs, because the loader's log line is part of what
    // is checked.
    eng::log::Capture log;
    PlinthConfig given = AdConfig();
    auto back = PlinthConfig::configLoader(given);
    EXPECT_TRUE(log.Contains("run into the loader"));
    ASSERT_TRUE(back);
    // The loader hands back the settings it was given, unchanged.
    EXPECT_EQ(back->toString(), given.toString());
    bridgeHere->Dispose();
    EXPECT_EQ(PlinthAd::RewardedVideoListener(), nullptr);
    EXPECT_EQ(PlinthAd::BannerAdListener(), nullptr);
    EXPECT_FALSE(PlinthConfig::configLoader);
}

}  // namespace
}  // namespace plinth_test
