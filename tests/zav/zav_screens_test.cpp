// The center's own screens, driven through a headless engine in fixed steps.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ZavFakeHost.h"
#include "ZavServers.h"
#include "ZavTestSupport.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/EngineComponents.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Options.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "zav/UICollectAnim.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavAmountTargetImpl.h"
#include "zav/ZavCenterCanvas.h"
#include "zav/ZavCollectPanel.h"
#include "zav/ZavLanguage.h"
#include "zav/ZavMulitTargetImpl.h"
#include "zav/ZavSdk.h"
#include "zav/ZavUIImpl.h"
#include "zav/ZavUISpin.h"

using namespace ZavNS;

namespace {

// Each RunFrame advances the game by this much, so 50 frames are one second of play however fast
// the test runs.
constexpr double kStepMs = 20;

ZavItem Item(const std::string& name, int value, std::vector<ZavItemCondition> conditions = {}) {
    return ZavItem{name, value, std::move(conditions)};
}

// The fixture builds a headless engine, an SDK without a server address and the real prefab. A
// test sets the balance, opens the center through OpenCenter or a reward through ShowCollectPanel,
// steps frames and reads the texts and active flags of the objects by path. Amounts are in cents:
// 5000 is shown as 50.00.
class ZavScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        zavtest::UseScratchData();
        zavtest::ClearZavPrefs();
        ::unsetenv("LINKFALL_CENTER_URL");
        eng::Platform::SetAssetsDir(LINKFALL_TEST_ASSETS);
        eng::Options run;
        run.headless = true;
        run.noRender = true;
        run.fixedDtMs = kStepMs;
        run.seed = 7;
        run.dataDir = eng::Platform::DataDir();
        _engine = std::make_unique<eng::Engine>(run);
        auto failure = _engine->Init();
        ASSERT_FALSE(failure) << *failure;
        // Both sets of component types are registered before the prefab is loaded, which needs
        // them to build its objects.
        eng::RegisterEngineComponents();
        ZavUIImpl::RegisterComponents();
        ZavLanguage::SetLanguage(ZAV_LANGUAGE::en);
        sdk = &_sdkObjects.Make(true);
        callbacks = sdk->zavCallbackManager.get();
        // The delegate is kept by the SDK's static side and holds this fixture, so TearDown must
        // take it out again.
        ZavSdk::SetShowAdDelegate([this](const std::string& name) { adRequests.push_back(name); });

        eng::GameObject& root = _loader.Load(ZavUIImpl::kPrefab).Instantiate(nullptr);
        ui = root.GetComponent<ZavUIImpl>();
        ASSERT_NE(ui, nullptr);
        Frame();
    }
    void TearDown() override {
        ZavLanguage::SetLanguage(ZAV_LANGUAGE::en);
        ZavSdk::SetShowAdDelegate({});
        if (_engine) _engine->Shutdown();
        _engine.reset();
        eng::Input::Reset();
        ::unsetenv("LINKFALL_CENTER_URL");
    }

    // A frame with transfers in flight gives the loopback server a moment.
    void Frame() {
        _engine->RunFrame();
        if (eng::HttpClient::Main().ActiveCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The condition is tested before each frame, so nothing runs when it already holds. The
    // default of 5000 frames is 100 seconds of play; the result tells whether the condition was
    // met in the end.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 5000) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame();
        return done();
    }

    ZavAchievementManager& Achievements() { return *sdk->achievementManager; }
    // Taking off the current balance first makes the result exactly cents, whatever the test did
    // before.
    void SetBalance(int cents) {
        Achievements().SubCash(Achievements().GetCash()).AddCash(cents);
    }

    std::shared_ptr<ZavConfig> Config(std::vector<ZavItem> items) {
        auto config = std::make_shared<ZavConfig>();
        config->items = std::move(items);
        return config;
    }

    // Goes the player's way: OpenZav shows the icon, and the click on it opens the center. The
    // type has to be set before that. A failed assertion here leaves this helper but not the test
    // that called it.
    void OpenCenter(CenterCanvasType type, std::shared_ptr<const ZavConfig> config) {
        ui->centerCanvasType = type;
        ui->OpenZav(std::move(config), *callbacks);
        ASSERT_TRUE(ui->zavEnterIcon->GetComponent<eng::Button>()->Click());
        Frame();
    }

    eng::GameObject& Object(eng::GameObject& from, std::string_view path) {
        eng::GameObject* o = from.FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        // The starting object stands in for a missing one, so a wrong path is reported as a
        // failure and does not crash the run.
        return o ? *o : from;
    }
    std::string TextOf(eng::GameObject& from, std::string_view path) {
        auto* t = Object(from, path).GetComponent<eng::Text>();
        return t ? t->GetText() : "<no text>";
    }
    bool Shown(eng::GameObject& from, std::string_view path) { return Object(from, path).ActiveInHierarchy(); }
    void ClickOn(eng::GameObject& from, std::string_view path) {
        auto* b = Object(from, path).GetComponent<eng::Button>();
        ASSERT_NE(b, nullptr) << path;
        EXPECT_TRUE(b->Click()) << path;
    }

    eng::GameObject& Center() { return ui->zavCenterCanvas->gameObject(); }
    eng::GameObject& Collect() { return ui->zavCollectPanel->gameObject(); }

    // These pointers own nothing: the SDK objects belong to _sdkObjects and the UI to the
    // instantiated prefab.
    ZavSdk* sdk = nullptr;
    ZavCallbackManager* callbacks = nullptr;
    ZavUIImpl* ui = nullptr;
    std::vector<std::string> adRequests;

private:
    std::unique_ptr<eng::Engine> _engine;
    zavtest::SdkObjects _sdkObjects;
    eng::AssetLoader _loader;
};

TEST_F(ZavScreensTest, StartsHiddenAndTheIconOpensTheCenterInTheAssetsLayout) {
    EXPECT_FALSE(ui->zavEnterIcon->ActiveSelf());
    EXPECT_FALSE(Center().ActiveSelf());
    EXPECT_FALSE(Collect().ActiveSelf());

    SetBalance(1234);
    ui->OpenZav(Config({Item("g0", 5000)}), *callbacks);
    // Opening twice must not stack listeners: one click, one center.
    ui->OpenZav(Config({Item("g0", 5000)}), *callbacks);
    Frame();
    ASSERT_TRUE(ui->zavEnterIcon->ActiveInHierarchy());
    EXPECT_EQ(ui->zavEnterIcon->GetComponent<eng::Button>()->ListenerCount(), 1u);
    EXPECT_EQ(TextOf(*ui->zavEnterIcon, "Amount"), "$12.34");
    EXPECT_EQ(ui->zavCollectPanel->zavCallbackManager, callbacks);

    EXPECT_TRUE(ui->zavEnterIcon->GetComponent<eng::Button>()->Click());
    Frame();
    EXPECT_TRUE(Center().ActiveInHierarchy());
    EXPECT_TRUE(Shown(Center(), "AmountTarget"));
    EXPECT_FALSE(Shown(Center(), "MulitTarget"));
    EXPECT_EQ(TextOf(Center(), "AmountTarget/Amount"), "12.34");

    // The icon follows the balance as it changes.
    callbacks->CollectCash(66);
    Frame();
    // 1234 + 66 = 1300 cents. The icon writes the dollar sign, while the single target's own
    // amount above comes without one.
    EXPECT_EQ(TextOf(*ui->zavEnterIcon, "Amount"), "$13.00");

    ClickOn(Center(), "AmountTarget/ReturnButton");
    EXPECT_FALSE(Center().ActiveSelf());
}

TEST_F(ZavScreensTest, AnUnshowableCenterStaysClosedInsteadOfThrowing) {
    // An empty list has no first item to aim at, and 7 is a type that Init rejects. Through the
    // icon both leave the center closed; calling Init directly, as the last step does, lets the
    // exception through.
    OpenCenter(CenterCanvasType::AmountTarget, Config({}));
    EXPECT_FALSE(Center().ActiveSelf());
    OpenCenter(CenterCanvasType(7), Config({Item("g0", 100)}));
    EXPECT_FALSE(Center().ActiveSelf());
    EXPECT_THROW(ui->zavCenterCanvas->Init(CenterCanvasType(7), Config({Item("g0", 100)}), *callbacks),
                 std::invalid_argument);
}

TEST_F(ZavScreensTest, SingleTargetShowsHowFarTheBalanceIsFromTheFirstItem) {
    // The missing amount is the item's value less the balance: 5000 - 1200 = 3800 gives 38.00, and
    // 5000 - 4999 = 1 gives 0.01. Exactly 5000 is enough.
    struct Case {
        int balance;
        bool canCash;
        std::string middle, tips;
    } cases[] = {
        {1200, false, "38.00 more to cash out", "You need to have 50.00 USD to cash out."},
        {4999, false, "0.01 more to cash out", "You need to have 50.00 USD to cash out."},
        {5000, true, "", "You can cash out right now."},
        {7001, true, "", "You can cash out right now."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        SetBalance(c.balance);
        // The second item costs 100 and would be within reach in each case; the expected texts
        // show that the first item alone decides.
        OpenCenter(CenterCanvasType::AmountTarget, Config({Item("g0", 5000), Item("g1", 100)}));
        auto& single = *ui->zavCenterCanvas->amountTarget;
        EXPECT_EQ(single.canCash, c.canCash);
        EXPECT_EQ(single.paypalCashOutButton->Interactable(), c.canCash);
        EXPECT_EQ(single.awsCashOutButton->Interactable(), c.canCash);
        EXPECT_EQ(single.middleTips->gameObject().ActiveSelf(), !c.canCash);
        if (!c.canCash) {
            EXPECT_EQ(single.middleTips->GetText(), c.middle);
        }
        EXPECT_EQ(single.tipsAmountText->GetText(), c.tips);
        EXPECT_EQ(single.amountText->GetText(), ZavBase::CentToString(c.balance));
        EXPECT_EQ(single.GetSubmitItem().name, "g0");

        // A cash-out press opens the form only when the balance allows it.
        single.ClickCashOut();
        // ClickCashOut is called past the button, so it has to check the balance itself; the click
        // after it tests the disabled button as a second barrier.
        EXPECT_EQ(ui->zavCenterCanvas->zavPanel->ActiveSelf(), c.canCash);
        EXPECT_EQ(single.paypalCashOutButton->Click(), c.canCash);
        ui->zavCenterCanvas->CloseCenter();
    }
}

TEST_F(ZavScreensTest, RulePanelOpensAndCloses) {
    OpenCenter(CenterCanvasType::AmountTarget, Config({Item("g0", 5000)}));
    EXPECT_FALSE(Shown(Center(), "AmountTarget/RulePanel"));
    ClickOn(Center(), "AmountTarget/RuleButton");
    EXPECT_TRUE(Shown(Center(), "AmountTarget/RulePanel"));
    EXPECT_EQ(TextOf(Center(), "AmountTarget/RulePanel/Title"), "Rule");
    EXPECT_TRUE(TextOf(Center(), "AmountTarget/RulePanel/Content").starts_with("1. A certain amount"));
    ClickOn(Center(), "AmountTarget/RulePanel/RuleCloseButton");
    EXPECT_FALSE(Shown(Center(), "AmountTarget/RulePanel"));
}

TEST_F(ZavScreensTest, MultiTargetButtonsFallBackToTheFirstItem) {
    SetBalance(250);
    OpenCenter(CenterCanvasType::MulitTarget, Config({Item("g0", 100), Item("g1", 2500), Item("g3", 999)}));
    EXPECT_TRUE(Shown(Center(), "MulitTarget"));
    EXPECT_FALSE(Shown(Center(), "AmountTarget"));
    // Buttons look up items by name and not by place in the list: g3 is the third item but fills
    // the fourth button with $9.99. g2, g4 and g5 have no item and show g0's $1.00.
    const char* expected[] = {"$1.00", "$25.00", "$1.00", "$9.99", "$1.00", "$1.00"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TextOf(Center(), "MulitTarget/Buttons/g" + std::to_string(i) + "/Text"), expected[i]) << i;
    EXPECT_EQ(TextOf(Center(), "MulitTarget/Top/Amount"), "$2.50");
    EXPECT_FALSE(Shown(Center(), "MulitTarget/ItemDetailPanel"));
}

TEST_F(ZavScreensTest, DetailPanelChecksCashAndTheFirstThreeConditions) {
    SetBalance(3000);
    // The cash of 3000 covers the 2500, level 12 passes 10 and ads 40 passes 30; active_day, 2 of
    // 3, fails. The fourth condition has no progress set at all.
    Achievements().SetAchievement("level", 12).SetAchievement("active_day", 2).SetAchievement("ads", 40);
    auto config = Config({Item("g0", 100),
                          Item("g1", 2500,
                               {{"level", 10, "t_level", "moreThan"},
                                {"active_day", 3, "t_day", "moreThan"},
                                {"ads", 30, "t_missing", "moreThan"},
                                {"never_shown", 999, "t_level", "moreThan"}})});
    // In a text $ is replaced by the needed value and $name by the achievement's name, so this
    // entry becomes "reach level 10 (level)".
    config->textMap.m["t_level"] = {{"en", "reach level $ ($name)"}, {"zh", "等级 $"}};
    config->textMap.m["t_day"] = {{"zh", "只有中文 $"}};
    OpenCenter(CenterCanvasType::MulitTarget, config);

    ClickOn(Center(), "MulitTarget/Buttons/g1");
    auto& multi = *ui->zavCenterCanvas->mulitTarget;
    EXPECT_EQ(multi.currentClickIndex, 1);
    eng::GameObject& detail = Object(Center(), "MulitTarget/ItemDetailPanel");
    ASSERT_TRUE(detail.ActiveInHierarchy());
    EXPECT_EQ(TextOf(detail, "TopIconAmount"), "$25.00");
    EXPECT_EQ(TextOf(detail, "ConditionCenter/Condition0/Head"), "cash need to reached 25.00");
    // The first row is the cash itself, written as money; the rows after it show plain counts.
    // Green (00FF01) marks a condition that is met and red (F70707) one that is not.
    EXPECT_EQ(TextOf(detail, "ConditionCenter/Condition0/Tail"), "(<color=#00FF01FF>30.00</color>/25.00)");
    EXPECT_EQ(TextOf(detail, "ConditionCenter/Condition1/Head"), "reach level 10 (level)");
    EXPECT_EQ(TextOf(detail, "ConditionCenter/Condition1/Tail"), "(<color=#00FF01FF>12</color>/10)");
    // An entry only in Chinese, and one not in the map at all, both use the fallback.
    EXPECT_EQ(TextOf(detail, "ConditionCenter/Condition2/Head"), "active_day needs 3");
    EXPECT_EQ(TextOf(detail, "ConditionCenter/Condition2/Tail"), "(<color=#F70707FF>2</color>/3)");
    EXPECT_EQ(TextOf(detail, "ConditionCenter/Condition3/Head"), "ads needs 30");
    // The failing day condition keeps the redeem button hidden; the fourth condition is never shown.
    EXPECT_FALSE(Shown(detail, "ClickButton"));
    EXPECT_TRUE(Shown(detail, "UnClickButton"));

    // A value equal to the needed one passes, although the condition is called moreThan: 3 of 3
    // turns the redeem button on. never_shown is still far from 999 and does not block it.
    Achievements().SetAchievement("active_day", 3);
    multi.ShowItemDetailPanel();
    EXPECT_TRUE(Shown(detail, "ClickButton"));
    EXPECT_FALSE(Shown(detail, "UnClickButton"));

    // Redeem hides the detail panel behind the form, and the form submits the clicked item.
    ClickOn(detail, "ClickButton");
    EXPECT_FALSE(detail.ActiveSelf());
    EXPECT_TRUE(ui->zavCenterCanvas->zavPanel->ActiveSelf());
    EXPECT_EQ(multi.GetSubmitItem().name, "g1");
}

TEST_F(ZavScreensTest, DetailPanelHidesRowsWithoutConditionAndNeedsTheCash) {
    SetBalance(50);
    auto config = Config({Item("g0", 100, {{"level", 1, "x", "moreThan"}}), Item("g2", 80)});
    OpenCenter(CenterCanvasType::MulitTarget, config);
    Achievements().SetAchievement("level", 5);
    ClickOn(Center(), "MulitTarget/Buttons/g0");
    eng::GameObject& detail = Object(Center(), "MulitTarget/ItemDetailPanel");
    // The item's one condition fills row 1; row 0 is the cash, and the rows left over are hidden.
    EXPECT_TRUE(Shown(detail, "ConditionCenter/Condition1"));
    EXPECT_FALSE(Shown(detail, "ConditionCenter/Condition2"));
    EXPECT_FALSE(Shown(detail, "ConditionCenter/Condition3"));
    EXPECT_EQ(TextOf(detail, "ConditionCenter/Condition0/Tail"), "(<color=#F70707FF>0.50</color>/1.00)");
    // Level 5 is above the 1 asked for, so the cash, 50 of 100, is what keeps the redeem button
    // hidden.
    EXPECT_FALSE(Shown(detail, "ClickButton"));

    ClickOn(detail, "CloseButton");
    EXPECT_FALSE(detail.ActiveSelf());
    // A target button whose item is missing shows the first item.
    ClickOn(Center(), "MulitTarget/Buttons/g5");
    EXPECT_EQ(TextOf(detail, "TopIconAmount"), "$1.00");
}

// Starts each test with the form open. The base SetUp clears the server address, so it has to be
// set after that call. The balance of 6000 must reach the item's 5000, or ClickCashOut would not
// open the form.
class ZavSubmitTest : public ZavScreensTest {
protected:
    void SetUp() override {
        ZavScreensTest::SetUp();
        ::setenv("LINKFALL_CENTER_URL", server.Url().c_str(), 1);
        SetBalance(6000);
        OpenCenter(CenterCanvasType::AmountTarget, Config({Item("g0", 5000)}));
        ui->zavCenterCanvas->amountTarget->ClickCashOut();
        ASSERT_TRUE(ui->zavCenterCanvas->zavPanel->ActiveSelf());
    }
    void Fill(const std::string& account, const std::string& email) {
        ui->zavCenterCanvas->accountInput->SetText(account);
        ui->zavCenterCanvas->emailInput->SetText(email);
    }
    eng::GameObject& Fail() { return *ui->zavCenterCanvas->failPanel; }
    // Lives until after TearDown, so the engine is shut down while the server is still there.
    zavtest::FaultServer server;
};

TEST_F(ZavSubmitTest, BadInputShowsTheMatchingMessageAndKeepsTheForm) {
    // In the first two cases the account is good and the email is not, in the third it is the
    // other way round, so each message is tied to its own field.
    struct Case {
        std::string account, email, message;
    } cases[] = {
        {"player@example.com", "not-an-email", "Incorrect email address format. It should be user@example.com"},
        {"player@example.com", "", "Incorrect email address format. It should be user@example.com"},
        {"paypal", "me@example.com", "Incorrect PayPal account format. It should be user@example.com aaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account + " / " + c.email);
        Fill(c.account, c.email);
        ClickOn(Center(), "ZavPanel/SubmitButton");
        EXPECT_TRUE(Fail().ActiveSelf());
        EXPECT_EQ(TextOf(Fail(), "Title"), "Input error");
        EXPECT_EQ(TextOf(Fail(), "Text"), c.message);
        EXPECT_TRUE(ui->zavCenterCanvas->zavPanel->ActiveSelf());
        // The typed text stays, so the player can correct it instead of typing it again.
        EXPECT_EQ(ui->zavCenterCanvas->emailInput->Text(), c.email);
        ClickOn(Fail(), "CloseButton");
        EXPECT_FALSE(Fail().ActiveSelf());
    }
    // A few frames give a request sent by mistake the chance to reach the server before the count.
    Frames(3);
    EXPECT_EQ(server.Count("/v1/cash/review"), 0u);
}

TEST_F(ZavSubmitTest, AcceptedRequestShowsTheReviewIdAndTheLoweredBalance) {
    server.Answer("/v1/cash/review", 200, R"({"state":{"code":0},"data":{"review_id":"R-77"}})");
    Fill("player@example.com", "me@example.com");
    ClickOn(Center(), "ZavPanel/SubmitButton");
    // No frame has run since the click: the form gives way to the wait panel at once, which keeps
    // the player from sending it twice.
    EXPECT_FALSE(ui->zavCenterCanvas->zavPanel->ActiveSelf());
    EXPECT_TRUE(ui->zavCenterCanvas->waitPanel->ActiveSelf());

    ASSERT_TRUE(RunUntil([&] { return ui->zavCenterCanvas->successPanel->ActiveSelf(); }));
    EXPECT_FALSE(ui->zavCenterCanvas->waitPanel->ActiveSelf());
    EXPECT_EQ(TextOf(*ui->zavCenterCanvas->successPanel, "ReviewId"), "R-77");
    EXPECT_EQ(TextOf(Center(), "AmountTarget/Amount"), "10.00");
    // Recorded once, by the center: a second copy would be sent with every later request.
    EXPECT_EQ(Achievements().GetAchievementText(ZavAchievementManager::kReviewIds, ""), ",R-77");
}

TEST_F(ZavSubmitTest, FailedRequestSaysTheServerDidNotRespond) {
    // The server does answer here, with a refusal; the player still gets the general text, and the
    // balance of 6000 stays.
    server.Answer("/v1/cash/review", 200, R"({"state":{"code":3}})");
    Fill("player@example.com", "me@example.com");
    ClickOn(Center(), "ZavPanel/SubmitButton");
    ASSERT_TRUE(RunUntil([&] { return Fail().ActiveSelf(); }));
    EXPECT_FALSE(ui->zavCenterCanvas->waitPanel->ActiveSelf());
    EXPECT_EQ(TextOf(Fail(), "Title"), "Fail to submit");
    EXPECT_EQ(TextOf(Fail(), "Text"), "Server not responding");
    EXPECT_EQ(Achievements().GetCash(), 6000);
}

// Tests the reward pop-up. OpenZav is called first because it gives the panel the callbacks that
// pay out the money; the center itself stays closed.
class ZavCollectTest : public ZavScreensTest {
protected:
    void SetUp() override {
        ZavScreensTest::SetUp();
        ui->OpenZav(Config({Item("g0", 5000)}), *callbacks);
        Frame();
    }
    ZavCollectPanel& Panel() { return *ui->zavCollectPanel; }
    UICollectAnim& Anim() { return *Collect().GetComponent<UICollectAnim>(); }
    int Coins() {
        eng::GameObject* parent = Collect().FindChild("parentOfCurrency");
        // The parent object is gone once the coins have landed or were stopped, so a missing one
        // means no coins.
        return parent ? int(parent->Children().size()) : 0;
    }
};

TEST_F(ZavCollectTest, DirectRewardPaysOnceAndClosesAfterTheCoins) {
    ui->ShowCollectPanel("Combo", CanShowResult::Success(PickCondition::direct, 125));
    Frame();
    ASSERT_TRUE(Collect().ActiveInHierarchy());
    EXPECT_EQ(Panel().amountText->GetText(), "$1.25");
    EXPECT_FALSE(Panel().adImage->gameObject().ActiveSelf());

    ClickOn(Collect(), "CollectButton");
    ClickOn(Collect(), "CollectButton");
    ui->CollectAdFinish(true);
    // Two clicks and an advert result make three attempts to pay, yet 125 is added once.
    EXPECT_EQ(Achievements().GetCash(), 125);
    EXPECT_TRUE(Anim().isPlaying());
    EXPECT_EQ(Coins(), ZavCollectPanel::kCoins);
    // Once paid, "no thanks" no longer closes the pop-up under the flying coins.
    ClickOn(Collect(), "NoThanksButton");
    EXPECT_TRUE(Collect().ActiveSelf());

    // 200 frames are four seconds of play, the time limit for the coins to land and close the
    // pop-up.
    ASSERT_TRUE(RunUntil([&] { return !Collect().ActiveSelf(); }, 200));
    EXPECT_FALSE(Anim().isPlaying());
    EXPECT_EQ(Collect().FindChild("parentOfCurrency"), nullptr);
    EXPECT_TRUE(adRequests.empty());

    // A new pop-up pays again.
    ui->ShowCollectPanel("Combo", CanShowResult::Success(PickCondition::direct, 5));
    ClickOn(Collect(), "CollectButton");
    // 125 + 5 = 130, so showing a pop-up again clears the mark that the last one was paid.
    EXPECT_EQ(Achievements().GetCash(), 130);
}

TEST_F(ZavCollectTest, ANewRewardDuringTheCoinsIsNotClosedByThem) {
    ui->ShowCollectPanel("Combo", CanShowResult::Success(PickCondition::direct, 100));
    ClickOn(Collect(), "CollectButton");
    // Three frames, 60 ms, bring the coins into flight, so the second reward arrives in the middle
    // of the burst.
    Frames(3);
    ASSERT_TRUE(Anim().isPlaying());
    ui->ShowCollectPanel("Gift", CanShowResult::Success(PickCondition::direct, 20));
    // Showing a reward stops the running burst. Its finish would otherwise close the pop-up that
    // now belongs to the new reward.
    EXPECT_FALSE(Anim().isPlaying());
    Frames(100);
    EXPECT_TRUE(Collect().ActiveSelf());
    // Its own coins run, and it closes when they land.
    ClickOn(Collect(), "CollectButton");
    EXPECT_EQ(Achievements().GetCash(), 120);
    EXPECT_TRUE(Anim().isPlaying());
    ASSERT_TRUE(RunUntil([&] { return !Collect().ActiveSelf(); }, 200));
}

// Through the pointer, so the pop-up's graphics really take the presses.
TEST_F(ZavCollectTest, PointerPressesReachTheButtons) {
    // Press and release each get a frame of their own, so the input system sees them as two
    // changes and makes a click of them. The point is the middle of the button on the screen.
    auto tap = [&](std::string_view path) {
        const auto box = Object(Collect(), path).GetComponent<eng::RectTransform>()->ScreenRect();
        const eng::Vec2 at = box.Center();
        eng::Input::InjectDown(at.x, at.y);
        Frame();
        eng::Input::InjectUp();
        Frame();
    };
    // An advert reward is used because its collect press pays nothing yet, so the second button
    // can still close the pop-up; after a paid direct reward it would not.
    ui->ShowCollectPanel("Gift", CanShowResult::Success(PickCondition::ad, 40));
    Frame();
    tap("CollectButton");
    EXPECT_EQ(adRequests, std::vector<std::string>{"Gift"});
    tap("NoThanksButton");
    EXPECT_FALSE(Collect().ActiveSelf());
}

TEST_F(ZavCollectTest, AdvertRewardWaitsForTheAdvert) {
    ui->ShowCollectPanel("BigNumber", CanShowResult::Success(PickCondition::ad, 300));
    Frame();
    EXPECT_TRUE(Panel().adImage->gameObject().ActiveInHierarchy());
    ClickOn(Collect(), "CollectButton");
    ASSERT_EQ(adRequests, std::vector<std::string>{"BigNumber"});
    EXPECT_EQ(Achievements().GetCash(), 0);

    // A failed advert leaves the pop-up up and unpaid.
    ui->CollectAdFinish(false);
    Frames(5);
    EXPECT_TRUE(Collect().ActiveSelf());
    EXPECT_EQ(Achievements().GetCash(), 0);

    ui->CollectAdFinish(true);
    ui->CollectAdFinish(true);
    EXPECT_EQ(Achievements().GetCash(), 300);
}

TEST_F(ZavCollectTest, NoThanksClosesAnUnpaidPopUp) {
    ui->ShowCollectPanel("Gift", CanShowResult::Success(PickCondition::ad, 300));
    ClickOn(Collect(), "NoThanksButton");
    EXPECT_FALSE(Collect().ActiveSelf());
    // An advert result arriving after the pop-up has gone pays nothing.
    ui->CollectAdFinish(true);
    EXPECT_EQ(Achievements().GetCash(), 0);
    // The number of payments stays at 0 as well, so the late result leaves no trace in the
    // achievements.
    EXPECT_EQ(Achievements().GetAchievement(ZavAchievementManager::kGetCashNumber), 0);
    EXPECT_FALSE(Anim().isPlaying());
}

TEST_F(ZavCollectTest, CoinsBurstThenLandOnTheTarget) {
    // The panel is switched on by hand, without a reward, so the callback given to the burst is
    // the test's own.
    Collect().SetActive(true);
    Frame();
    UICollectAnim& anim = Anim();
    // At 20 ms a frame these times are about 10, 5 and 25 frames, together 40, well within the 200
    // the loop below allows.
    anim.timeToBoom = 0.2f;
    anim.timeToStop = 0.1f;
    anim.timeToCollect = 0.5f;
    int finished = 0;
    const eng::Vec3 from{100, 200, 0}, to{300, 900, 0};
    anim.BoombToCollectCurrency(from, to, 5, [&] { ++finished; });
    // A second burst while one runs only moves the start point.
    anim.BoombToCollectCurrency({7, 8, 0}, {0, 0, 0}, 9, [&] { finished += 100; });
    EXPECT_EQ(Coins(), 5);
    EXPECT_FLOAT_EQ(anim.startPos.x, 7);

    eng::GameObject* parent = Collect().FindChild("parentOfCurrency");
    ASSERT_NE(parent, nullptr);
    std::vector<eng::Transform*> coins;
    // The guard tells later whether the parent is gone, when the pointer itself may no longer be
    // used.
    eng::Guard parentAlive = parent->GetGuard();
    for (auto& c : parent->Children()) coins.push_back(&c->transform());
    // The last positions seen before the coins went: each coin ends on the target.
    std::vector<eng::Vec3> last(coins.size());
    float farthest = 0;
    // Positions are read before each frame, since the frame that finishes the burst also destroys
    // the coins. The loop stops as soon as finished changes, so the stored pointers are not used
    // after that.
    for (int frame = 0; frame < 200 && finished == 0; ++frame) {
        for (size_t i = 0; i < coins.size(); ++i) {
            last[i] = coins[i]->Position();
            farthest = std::max(farthest, std::hypot(last[i].x - from.x, last[i].y - from.y));
        }
        Frame();
    }
    ASSERT_EQ(finished, 1);
    EXPECT_FALSE(parentAlive.Alive());
    EXPECT_FALSE(anim.isPlaying());
    // They spread, but no further than the range (plus the last frame's step).
    EXPECT_GT(farthest, 1);
    // The flight is 200 by 700, about 728 units. One 20 ms frame of a 0.5 second flight covers 4
    // percent, so the tolerance is about 29 plus 4 percent of the range.
    const float flight = std::hypot(to.x - from.x, to.y - from.y);
    for (const eng::Vec3& p : last) {
        // One frame's step of the flight is the most a coin can be short of or past the target.
        const float step = (flight + anim.range) / anim.timeToCollect * float(kStepMs / 1000);
        EXPECT_NEAR(p.x, to.x, step);
        EXPECT_NEAR(p.y, to.y, step);
    }
}

TEST_F(ZavCollectTest, StopAniRemovesTheCoinsAtOnce) {
    Collect().SetActive(true);
    Frame();
    int finished = 0;
    Anim().BoombToCollectCurrency({0, 0, 0}, {0, 500, 0}, 4, [&] { ++finished; });
    Frames(3);
    // Stopping removes the coins without calling the finish callback; finished stays 0 through the
    // next two seconds.
    Anim().StopAni();
    EXPECT_FALSE(Anim().isPlaying());
    EXPECT_EQ(Collect().FindChild("parentOfCurrency"), nullptr);
    Frames(100);
    EXPECT_EQ(finished, 0);
    // Stopped, it can burst again.
    Anim().BoombToCollectCurrency({0, 0, 0}, {0, 500, 0}, 2, [&] { ++finished; });
    EXPECT_EQ(Coins(), 2);
    ASSERT_TRUE(RunUntil([&] { return finished == 1; }, 200));
}

TEST_F(ZavScreensTest, LanguageTextsFollowTheLanguage) {
    OpenCenter(CenterCanvasType::AmountTarget, Config({Item("g0", 5000)}));
    ui->zavCenterCanvas->ShowZavPanel();
    Frame();
    EXPECT_EQ(TextOf(Center(), "ZavPanel/SubmitButton/Text"), "Submit");
    // Texts not shown yet follow too: they are registered when the screens are built.
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::zh);
    // No frame runs after the change, so the texts have to be replaced by SetLanguage itself.
    EXPECT_EQ(TextOf(Center(), "ZavPanel/SubmitButton/Text"), "提交");
    EXPECT_EQ(TextOf(Collect(), "TopText"), "恭 喜 大 吉");
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::en);
    EXPECT_EQ(TextOf(Center(), "ZavPanel/SubmitButton/Text"), "Submit");
    EXPECT_EQ(TextOf(Collect(), "TopText"), "Congratulations");
}

TEST_F(ZavScreensTest, SpinnerTurnsClockwiseAtItsSpeed) {
    OpenCenter(CenterCanvasType::AmountTarget, Config({Item("g0", 5000)}));
    eng::GameObject& spinner = Object(*ui->zavCenterCanvas->waitPanel, "Spinner");
    ui->zavCenterCanvas->waitPanel->SetActive(true);
    Frame();
    const float before = spinner.transform().LocalEulerAngles().z;
    Frames(10);
    const float speed = spinner.GetComponent<ZavUISpin>()->rotateSpeed;
    // Ten frames are 0.2 seconds, so a speed of 100 would give a change of -20 degrees. A falling
    // z angle is a clockwise turn.
    EXPECT_NEAR(spinner.transform().LocalEulerAngles().z - before, -speed * 10 * kStepMs / 1000, 0.01);
    // Hidden, it stops.
    ui->zavCenterCanvas->waitPanel->SetActive(false);
    const float hidden = spinner.transform().LocalEulerAngles().z;
    Frames(5);
    EXPECT_FLOAT_EQ(spinner.transform().LocalEulerAngles().z, hidden);
}

TEST_F(ZavScreensTest, MultiTargetTopBarSitsUnderTheScreenTop) {
    OpenCenter(CenterCanvasType::MulitTarget, Config({Item("g0", 100)}));
    const eng::Int2 screen = eng::Platform::ScreenSize();
    eng::GameObject& top = Object(Center(), "MulitTarget/Top");
    EXPECT_NEAR(top.transform().Position().x, screen.x / 2, 0.5);
    // Positions count up from the bottom, so screen.y - 80 lies 80 below the top edge.
    EXPECT_NEAR(top.transform().Position().y, screen.y - 80, 0.5);
    EXPECT_NEAR(Object(top, "ReturnButton").transform().Position().x, 60, 0.5);
}

}  // namespace
