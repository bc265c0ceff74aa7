// The cash layer in the running game against the reference center server on loopback: the center
// opens, its offers show on the collect screen, and collecting or cashing out reaches the center.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/runner/Dump.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Text.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "sdk/IGameAD.h"
#include "sdk/IZavController.h"
#include "sdk/PPLoginUI.h"
#include "ui_Kit.h"
#include "zav/ZavServers.h"
#include "zav/ZavTestSupport.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavSdk.h"
#include "engine/core/Concat.h"

namespace ev = game::events;

namespace {

constexpr const char* kSecret = "reference-secret18";

class CashFlowTest : public ui_test::UiGameTest {
protected:
    void SetUp() override {
#if !defined(LINKFALL_CENTER_BINARY) || !defined(LINKFALL_CENTER_RULES)
        GTEST_SKIP() << "the reference server linkfall-center is not part of this build";
#else
        if (!std::filesystem::exists(LINKFALL_CENTER_BINARY)) GTEST_SKIP() << LINKFALL_CENTER_BINARY << " is missing";
        _server = std::make_unique<zavtest::ReferenceServer>(LINKFALL_CENTER_BINARY, LINKFALL_CENTER_RULES, kSecret);
        ::setenv("LINKFALL_CENTER_URL", _server->Url().c_str(), 1);
        ::setenv("LINKFALL_CENTER_SECRET", kSecret, 1);
#endif
        zavtest::ClearZavPrefs();
    }
    void TearDown() override {
        UiGameTest::TearDown();
        _server.reset();
        ::unsetenv("LINKFALL_CENTER_URL");
        ::unsetenv("LINKFALL_CENTER_SECRET");
        zavtest::ClearZavPrefs();
    }

    // Frames until `done`; the loopback server answers in real time, so frames with requests in
    // flight leave it a moment.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
            if (eng::HttpClient::Main().ActiveCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Boots the game and waits for the center to open; the first opening of the day offers the
    // free daily reward, which is taken here so each test starts from a known balance.
    void BootOpen() {
        Boot();
        eng::EventBus::Main().Register(ev::EZavPPMoneyChange::Event, eng::EventBus::DefaultGroup, this, "money",
                                       [this](const std::any& a) {
                                           if (auto* e = eng::As<ev::EZavPPMoneyChange>(a)) paid.push_back(e->Money);
                                       });
        ASSERT_TRUE(RunUntil([this] { return Get<game::IZavController>().HasZav(); }));
        ASSERT_TRUE(RunUntil([this] { return Shown("PPCollectUI"); }));
    }
    int Balance() { return ZavNS::ZavSdk::GetAchievementManager()->GetCash(); }
    std::string TextOf(const std::string& path) { return Part<eng::Text>(path)->GetText(); }

    // The message's OK button; the message scales away, then its container hides.
    void DismissMessage() {
        RunMs(400);  // the message scales in first
        Click("PPLoginUI/BtnOk");
        RunMs(400);
        EXPECT_FALSE(FindAny("PPLoginUI/ContainerMsg")->ActiveSelf());
    }

    std::unique_ptr<zavtest::ReferenceServer> _server;
    std::string _lastMsg;
    std::vector<int> paid;
};

}  // namespace

TEST_F(CashFlowTest, TheCenterOpensAndTheDailyRewardIsCollectedFree) {
    eng::log::Capture log;
    BootOpen();
    EXPECT_TRUE(log.Contains("----------> OpenZav"));
    // "EZAVOpen" reached the game-level handlers: they asked for the daily sign-in reward.
    EXPECT_TRUE(log.Contains("ShowZavEvent:Sign"));
    auto& zav = Get<game::IZavController>();
    ASSERT_NE(zav.Config(), nullptr);
    ASSERT_NE(zav.Result(), nullptr);
    EXPECT_EQ(zav.EventName(), "Sign");
    int value = zav.Result()->value;
    ASSERT_GT(value, 0);
    EXPECT_EQ(TextOf("PPCollectUI/TxtNumFree"), eng::Concat("$", ZavNS::ZavBase::CentToString(value)));
    EXPECT_EQ(TextOf("PPCollectUI/TxtCashOutTip"), "Win $100.00 to Cash out");
    EXPECT_TRUE(FindAny("PPCollectUI/StateFree")->ActiveSelf());
    EXPECT_FALSE(FindAny("PPCollectUI/StateAd")->ActiveSelf());

    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    EXPECT_FALSE(Shown("PPCollectUI"));
    EXPECT_EQ(Balance(), value);
    EXPECT_EQ(paid, std::vector<int>{value});
}

TEST_F(CashFlowTest, TheDumpShowsTheCentersStoreAfterACollect) {
    BootOpen();
    eng::Json before = eng::Dump::Build()["center"];
    EXPECT_EQ(before["status"], "ZAV_OPEN");
    EXPECT_EQ(before["balance"], 0);
    ASSERT_TRUE(before["review_ids"].is_string());
    EXPECT_EQ(before["counters"].value("get_cash_number", 0), 0);
    const int value = Get<game::IZavController>().Result()->value;

    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    ZavNS::ZavSdk::GetAchievementManager()->SaveReviewID("17");
    const eng::Json after = eng::Dump::Build()["center"];
    EXPECT_EQ(after["balance"], value);
    EXPECT_EQ(after["review_ids"], before["review_ids"].get<std::string>() + ",17");
    const eng::Json& counters = after["counters"];
    EXPECT_EQ(counters["get_cash_number"], 1);
    EXPECT_EQ(counters["today_get_cash_number"], 1);
    EXPECT_EQ(counters["active_day"], 1) << "the time request counted the day";
    EXPECT_TRUE(counters["last_date"].is_string());
    EXPECT_FALSE(counters.contains("cash_amount")) << "the balance has its own member";
    EXPECT_FALSE(counters.contains("review_ids"));
}

TEST_F(CashFlowTest, AnAdvertOfferPaysOnlyAfterTheRewardAndShowsNoThanksLate) {
    BootOpen();
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    int before = Balance();
    paid.clear();

    Get<game::IZavController>().ShowPassLevel();
    Frames(1);
    ASSERT_TRUE(Shown("PPCollectUI"));
    EXPECT_TRUE(FindAny("PPCollectUI/StateAd")->ActiveSelf());
    EXPECT_FALSE(FindAny("PPCollectUI/StateFree")->ActiveSelf());
    int value = Get<game::IZavController>().Result()->value;
    EXPECT_EQ(TextOf("PPCollectUI/TxtNumAd"), eng::Concat("$", ZavNS::ZavBase::CentToString(value)));
    // The no-thanks choice waits two seconds.
    EXPECT_EQ(FindAny("PPCollectUI/BtnNoThanks")->transform().LocalScale().x, 0);
    RunMs(2500);
    EXPECT_FLOAT_EQ(FindAny("PPCollectUI/BtnNoThanks")->transform().LocalScale().x, 1);

    // A reward for another placement (a prop) never pays the offer.
    eng::EventBus::Main().Raise(ev::EADEvent::Event, ev::EADEvent{"ShufflePropX", ev::ADStatus::GIVEN});
    // A video that closes without its reward leaves the offer open and unpaid.
    eng::EventBus::Main().Raise(ev::EADEvent::Event, ev::EADEvent{"PassLevel", ev::ADStatus::CLOSE});
    Frames(1);
    EXPECT_TRUE(Shown("PPCollectUI"));
    EXPECT_EQ(Balance(), before);
    // The reward of the offer's placement pays it, once, and closes the screen.
    eng::EventBus::Main().Raise(ev::EADEvent::Event, ev::EADEvent{"PassLevel", ev::ADStatus::GIVEN});
    eng::EventBus::Main().Raise(ev::EADEvent::Event, ev::EADEvent{"PassLevel", ev::ADStatus::GIVEN});
    Frames(1);
    EXPECT_FALSE(Shown("PPCollectUI"));
    EXPECT_EQ(Balance(), before + value);
    EXPECT_EQ(paid, std::vector<int>{value});
}

TEST_F(CashFlowTest, NoThanksClosesWithoutPaying) {
    BootOpen();
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    int before = Balance();
    Get<game::IZavController>().ShowPassLevel();
    Frames(1);
    RunMs(2500);
    Click("PPCollectUI/BtnNoThanks");
    Frames(1);
    EXPECT_FALSE(Shown("PPCollectUI"));
    EXPECT_EQ(Balance(), before);
}

TEST_F(CashFlowTest, CashOutOpensAtTheTargetAndTheLoginChecksTheEmailFirst) {
    BootOpen();
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    auto* center = Get<game::IZavController>().ZavCallbackManager();
    ASSERT_NE(center, nullptr);
    // Exactly the target.
    center->CollectCash(10000 - Balance());
    Get<game::IZavController>().ShowTixian();
    Frames(1);
    ASSERT_TRUE(Shown("PPCashOutUI"));
    EXPECT_EQ(TextOf("PPCashOutUI/TxtMoneyNum"), "100.00");
    EXPECT_EQ(TextOf("PPCashOutUI/Tip"), "You need to have 100.00 USD to cash out.");
    EXPECT_TRUE(Part<eng::Button>("PPCashOutUI/BtnPPCashOut")->Interactable());
    EXPECT_TRUE(Part<eng::Button>("PPCashOutUI/BtnAmzCashOut")->Interactable());

    Click("PPCashOutUI/BtnAmzCashOut");
    Frames(1);
    EXPECT_FALSE(Shown("PPCashOutUI"));
    ASSERT_TRUE(Shown("PPLoginUI"));
    Part<eng::TextInput>("PPLoginUI/InputAccount")->SetText("not-an-address");
    Part<eng::TextInput>("PPLoginUI/InputEmail")->SetText("also wrong");
    Click("PPLoginUI/BtnSure");
    Frames(1);
    EXPECT_EQ(TextOf("PPLoginUI/TxtMsg"), game::PPLoginUI::BadEmail);
    DismissMessage();
    Part<eng::TextInput>("PPLoginUI/InputEmail")->SetText("player@example.com");
    Click("PPLoginUI/BtnSure");
    Frames(1);
    EXPECT_EQ(TextOf("PPLoginUI/TxtMsg"), game::PPLoginUI::BadAccount);
    DismissMessage();

    // Both valid: the request goes to the server; the waiting mask drops when it answers.
    Part<eng::TextInput>("PPLoginUI/InputAccount")->SetText("paypal@example.com");
    Click("PPLoginUI/BtnSure");
    ASSERT_TRUE(RunUntil([this] { return !FindAny("PPLoginUI/Mask")->ActiveSelf(); }));
    std::string msg = TextOf("PPLoginUI/TxtMsg");
    ASSERT_TRUE(msg.starts_with(game::PPLoginUI::Submitted)) << msg;
    EXPECT_GT(msg.size(), std::string(game::PPLoginUI::Submitted).size());
    // The accepted request took the target off the balance.
    EXPECT_EQ(Balance(), 0);
    // The confirmation stays readable; dismissing it closes the login screen.
    EXPECT_TRUE(Shown("PPLoginUI"));
    DismissMessage();
    EXPECT_FALSE(Shown("PPLoginUI"));
}

TEST_F(CashFlowTest, BelowTheTargetTheCashOutChoicesAreGrey) {
    BootOpen();
    Get<game::IZavController>().ShowTixian();
    Frames(1);
    ASSERT_TRUE(Shown("PPCashOutUI"));
    EXPECT_FALSE(Part<eng::Button>("PPCashOutUI/BtnPPCashOut")->Interactable());
    EXPECT_FALSE(Part<eng::Button>("PPCashOutUI/BtnAmzCashOut")->Interactable());
    Click("PPCashOutUI/BtnCloseW");
    Frames(1);
    EXPECT_FALSE(Shown("PPCashOutUI"));
}

TEST_F(CashFlowTest, TheCashOutTipCountsWhatIsStillMissingAndKeepsQuietAtTheTarget) {
    BootOpen();
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    ZavNS::ZavAchievementManager* store = ZavNS::ZavSdk::GetAchievementManager();
    struct Case {
        int balance;
        const char* missing;  // the second tip's text; nullptr: the line is hidden
    };
    // The reference rules put the first target at 100.00.
    const Case cases[] = {
        {0, "100.00 more to cash out"},
        {3000, "70.00 more to cash out"},
        {9999, "0.01 more to cash out"},
        {10000, nullptr},
        {12345, nullptr},
        // Back below after a hidden line: it shows again with the new figure.
        {2550, "74.50 more to cash out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        store->SubCash(Balance()).AddCash(c.balance);
        Get<game::IZavController>().ShowTixian();
        Frames(1);
        ASSERT_TRUE(Shown("PPCashOutUI"));
        EXPECT_EQ(TextOf("PPCashOutUI/Tip"), "You need to have 100.00 USD to cash out.");
        EXPECT_EQ(FindAny("PPCashOutUI/Tip1")->ActiveSelf(), c.missing != nullptr);
        if (c.missing) EXPECT_EQ(TextOf("PPCashOutUI/Tip1"), c.missing);
        Click("PPCashOutUI/BtnCloseW");
        Frames(1);
    }
}

TEST_F(CashFlowTest, WithoutAVideoTheAdvertButtonIsGreyAndDoesNothing) {
    NoAdverts();
    BootOpen();
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    int before = Balance();
    Get<game::IZavController>().ShowPassLevel();
    Frames(1);
    EXPECT_FALSE(Part<eng::Button>("PPCollectUI/BtnAd")->Interactable());
    EXPECT_TRUE(FindAny("PPCollectUI/AdTxtGray")->ActiveSelf());
    EXPECT_FALSE(FindAny("PPCollectUI/AdTxtGreen")->ActiveSelf());
    Click("PPCollectUI/BtnAd");
    Frames(2);
    EXPECT_TRUE(Shown("PPCollectUI"));
    EXPECT_EQ(Balance(), before);
    // The center asking for a video when none is ready is told at once; the offer closes unpaid.
    Get<game::IZavController>().ZavCallbackManager()->TryToPlayAd("PassLevel");
    Frames(1);
    EXPECT_FALSE(Shown("PPCollectUI"));
    EXPECT_EQ(Balance(), before);
}

TEST_F(CashFlowTest, EventsTheRulesDoNotListShowNothingButGiftIsOffered) {
    BootOpen();
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    auto& zav = Get<game::IZavController>();
    zav.ShowZavEvent("NoSuchEvent");
    Frames(1);
    EXPECT_FALSE(Shown("PPCollectUI"));
    EXPECT_EQ(zav.EventName(), "Sign");
    // Gift is drawn at a rate: over a few tries it is offered, and only under its own name.
    for (int i = 0; i < 40 && !Shown("PPCollectUI"); ++i) {
        zav.ShowGift();
        Frames(1);
    }
    EXPECT_TRUE(Shown("PPCollectUI"));
    EXPECT_EQ(zav.EventName(), "Gift");
}

// The no-thanks choice belongs to the advert offer. A free offer that follows one (whose
// no-thanks has shown) neither shows it nor takes a press where it was.
TEST_F(CashFlowTest, AFreeOfferAfterAnAdvertOfferHasNoNoThanks) {
    NoAdverts();  // no interstitial after the no-thanks to cover the screen
    BootOpen();
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    Get<game::IZavController>().ShowPassLevel();
    Frames(1);
    RunMs(2500);
    eng::GameObject* noThanks = FindAny("PPCollectUI/BtnNoThanks");
    ASSERT_FLOAT_EQ(noThanks->transform().LocalScale().x, 1);
    eng::Vec2 where = noThanks->GetComponent<eng::RectTransform>()->ScreenRect().Center();
    Click("PPCollectUI/BtnNoThanks");
    Frames(1);
    ASSERT_FALSE(Shown("PPCollectUI"));

    int before = Balance();
    Get<game::IZavController>().ShowFreePP();
    Frames(1);
    ASSERT_TRUE(Shown("PPCollectUI"));
    ASSERT_TRUE(FindAny("PPCollectUI/StateFree")->ActiveSelf());
    RunMs(2500);
    EXPECT_EQ(noThanks->transform().LocalScale().x, 0) << "not shown";
    Press(where);
    Release();
    Part<eng::Button>("PPCollectUI/BtnNoThanks")->Click();
    Frames(1);
    EXPECT_TRUE(Shown("PPCollectUI")) << "not taken";
    EXPECT_EQ(Balance(), before);
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    EXPECT_EQ(Balance(), before + Get<game::IZavController>().Result()->value);
}

// A video closed before its reward is gone; until the next one has loaded the advert button is
// grey and takes no press, as when the offer opens without a video.
TEST_F(CashFlowTest, AfterAVideoClosedEarlyTheAdvertButtonWaitsForTheNext) {
    {
        std::filesystem::path file = _dir / "settings.json";
        std::ofstream(file) << R"({"ads": {"load_ms": 3000, "reward_seconds": 30}})";
        eng::Settings::Load(file);
    }
    BootOpen();
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    auto& ads = Get<game::IGameAD>();
    ASSERT_TRUE(RunUntil([&] { return ads.IsRewardReadyAD(); }));
    int before = Balance();
    Get<game::IZavController>().ShowPassLevel();
    Frames(1);
    auto* claim = Part<eng::Button>("PPCollectUI/BtnAd");
    ASSERT_TRUE(claim->Interactable());
    Click("PPCollectUI/BtnAd");
    Frames(2);
    Click("TestAd/CloseBtn");
    Frames(2);
    ASSERT_TRUE(Shown("PPCollectUI"));
    ASSERT_FALSE(ads.IsRewardReadyAD());
    EXPECT_FALSE(claim->Interactable());
    EXPECT_TRUE(FindAny("PPCollectUI/AdTxtGray")->ActiveSelf());
    EXPECT_FALSE(FindAny("PPCollectUI/AdTxtGreen")->ActiveSelf());
    Click("PPCollectUI/BtnAd");
    Frames(2);
    EXPECT_TRUE(Shown("PPCollectUI")) << "a press while no video is ready closes nothing";
    EXPECT_EQ(Balance(), before);

    ASSERT_TRUE(RunUntil([&] { return ads.IsRewardReadyAD(); }));
    Frames(1);
    EXPECT_TRUE(claim->Interactable());
    EXPECT_TRUE(FindAny("PPCollectUI/AdTxtGreen")->ActiveSelf());
}

// The cash button shows the balance after every change, also when an accepted cash-out request
// takes the target off it.
TEST_F(CashFlowTest, TheCashButtonShowsTheBalanceLeftAfterACashOut) {
    BootOpen();
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    auto* center = Get<game::IZavController>().ZavCallbackManager();
    ASSERT_NE(center, nullptr);
    center->CollectCash(10100 - Balance());
    eng::EventBus::Main().Raise(ev::EZavPPMoneyChange::Event, ev::EZavPPMoneyChange{0});
    Frames(1);
    EXPECT_EQ(TextOf("GameUI/PPNumTxt"), "$101.00");

    Click("GameUI/PPBtn");
    Frames(1);
    ASSERT_TRUE(Shown("PPCashOutUI"));
    Click("PPCashOutUI/BtnPPCashOut");
    Frames(1);
    ASSERT_TRUE(Shown("PPLoginUI"));
    Part<eng::TextInput>("PPLoginUI/InputAccount")->SetText("paypal@example.com");
    Part<eng::TextInput>("PPLoginUI/InputEmail")->SetText("player@example.com");
    Click("PPLoginUI/BtnSure");
    ASSERT_TRUE(RunUntil([this] { return !FindAny("PPLoginUI/Mask")->ActiveSelf(); }));
    ASSERT_TRUE(TextOf("PPLoginUI/TxtMsg").starts_with(game::PPLoginUI::Submitted));
    EXPECT_EQ(Balance(), 100);
    EXPECT_EQ(TextOf("GameUI/PPNumTxt"), "$1.00");
}

// Below the target a cash-out row looks as unusable as it is: its face, its logo disc, the logo
// drawn on the disc and its captions all go grey; at the target all of them show in colour.
TEST_F(CashFlowTest, BelowTheTargetEveryPartOfACashOutRowIsGrey) {
    BootOpen();
    Click("PPCollectUI/BtnFreeCollect");
    Frames(2);
    auto rowGrey = [this](const char* row) {
        std::vector<eng::Graphic*> parts;
        FindAny(std::string("PPCashOutUI/") + row)->GetComponentsInChildren<eng::Graphic>(parts);
        int grey = 0;
        for (eng::Graphic* g : parts) grey += g->Greyscale() ? 1 : 0;
        return std::pair{grey, int(parts.size())};
    };
    for (int balanceAtTarget : {0, 1}) {
        SCOPED_TRACE(balanceAtTarget ? "at the target" : "below the target");
        if (balanceAtTarget) Get<game::IZavController>().ZavCallbackManager()->CollectCash(10000 - Balance());
        Get<game::IZavController>().ShowTixian();
        Frames(1);
        ASSERT_TRUE(Shown("PPCashOutUI"));
        for (const char* row : {"BtnPPCashOut", "BtnAmzCashOut"}) {
            auto [grey, parts] = rowGrey(row);
            EXPECT_GE(parts, 4) << row;
            EXPECT_EQ(grey, balanceAtTarget ? 0 : parts) << row;
        }
        Click("PPCashOutUI/BtnCloseW");
        Frames(1);
    }
}
