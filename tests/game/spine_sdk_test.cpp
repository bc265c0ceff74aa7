// The ads and reward bridges as they stand with no ads kit and no open cash-out center.
#include <gtest/gtest.h>

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"
#include "sdk/GameADController.h"
#include "sdk/GameZavController.h"

namespace ev = game::events;

namespace {

// The main bus is shared by the whole process, so it is cleared on both sides of each test:
// before, so that no earlier handler answers, and after, because the handlers hold pointers into
// this fixture.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::EventBus::Main().Clear();
        eng::EventBus::Main().Register(ev::EADEvent::Event, eng::EventBus::DefaultGroup, this, "ad", [this](const std::any& a) {
            // Events are copied in the order they arrive, since the payload is only borrowed for
            // the length of the call.
            if (auto* e = eng::As<ev::EADEvent>(a)) ads.push_back(*e);
        });
    }
    void TearDown() override { eng::EventBus::Main().Clear(); }
    std::vector<ev::EADEvent> ads;
};

}  // namespace

TEST_F(BridgeTest, ACouponGrantsTheRewardBeforeTheCallReturns) {
    game::GameADController ad;
    ad.ShowRewardAd("DoubleProp", true);
    // No frame runs between the call and this check, so the event must have been raised inside
    // ShowRewardAd. The size is asserted because ads[0] does not exist in an empty list.
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].ADUnitID, "DoubleProp");
    EXPECT_EQ(ads[0].Status, ev::ADStatus::GIVEN);
}

TEST_F(BridgeTest, WithoutAnAdvertNothingIsShownOrGranted) {
    game::GameADController ad;
    EXPECT_FALSE(ad.IsRewardReadyAD());
    EXPECT_FALSE(ad.IsInterstitialReady(game::GameADController::AdPlace_Inst));
    EXPECT_FALSE(ad.GetRemoveADStatus());
    EXPECT_FALSE(ad.GetAbtConfig<int>("ShuffleProp"));
    // The same call with true grants the reward above; with false it needs an advert. The recorder
    // from SetUp hears both this call and the next, so one empty list covers them.
    ad.ShowRewardAd("ShuffleProp", false);
    ad.ShowInterstitialAD(game::GameADController::AdPlace_Inst);
    EXPECT_TRUE(ads.empty());
}

TEST_F(BridgeTest, AClosedCenterTakesEventsWithoutShowingAnything) {
    game::GameZavController zav;
    EXPECT_FALSE(zav.HasZav());
    EXPECT_EQ(zav.Config(), nullptr);
    EXPECT_EQ(zav.ZavCallbackManager(), nullptr);
    EXPECT_EQ(zav.Result(), nullptr);
    int collects = 0;
    eng::EventBus::Main().Register(ev::U2GPPCollect::Event, eng::EventBus::DefaultGroup, this, "collect",
                                   [&](const std::any&) { ++collects; });
    // Capture starts before the three Show calls, because their log lines are the only trace they
    // are expected to leave.
    eng::log::Capture log;
    zav.ShowPassLevel();
    zav.ShowGift();
    zav.ShowDailySign();
    EXPECT_TRUE(log.Contains("ShowZavEvent:PassLevel"));
    EXPECT_TRUE(log.Contains("ShowZavEvent:Gift"));
    EXPECT_TRUE(log.Contains("ShowZavEvent:Sign"));
    EXPECT_EQ(collects, 0);
    EXPECT_TRUE(zav.EventName().empty());
}

TEST_F(BridgeTest, RuleAndCashOutRequestsOpenTheirScreens) {
    game::GameZavController zav;
    std::vector<std::string> opened;
    auto& bus = eng::EventBus::Main();
    bus.Register(ev::U2GPPRule::Event, eng::EventBus::DefaultGroup, this, "rule", [&](const std::any& a) {
        if (auto* e = eng::As<ev::U2GPPRule>(a); e && e->Open) opened.push_back("rule");
    });
    bus.Register(ev::U2GPPCashOut::Event, eng::EventBus::DefaultGroup, this, "cash", [&](const std::any& a) {
        if (auto* e = eng::As<ev::U2GPPCashOut>(a); e && e->Open) opened.push_back("cash");
    });
    zav.OpenRule(0);
    zav.ShowTixian();
    // Comparing the whole list checks the order and also that neither screen was asked for twice.
    EXPECT_EQ(opened, (std::vector<std::string>{"rule", "cash"}));
}
