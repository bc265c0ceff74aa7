// The game screen through the real game: the level bar and its labels, the reward card's bands and
// a milestone claim, the prop buttons' advert badges, the preview and the button lock.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "progress/IGlobal.h"
#include "sdk/PPCard.h"
#include "ui/IGameUI.h"
#include "ui/TopInfo.h"
#include "ui_Kit.h"
#include "widget/SimpleLock.h"

using ui_test::UiGameTest;

namespace {

// Tests boot in their own body through BootAt, because the saved level differs from test to test;
// the table tests boot once per row, with Restart in between. Results are read both from the
// components and from the dump, which lists just what is shown.
class GameScreenTest : public UiGameTest {
protected:
    // A null argument leaves that part of the options as BootOptions has it, so BootAt({}) boots
    // without a level of the test's own. The default for global is an empty object rather than
    // null, so it is passed on.
    void BootAt(eng::Json level, eng::Json global = eng::Json::object()) {
        game_test::BootOptions options;
        if (!level.is_null()) options.level = std::move(level);
        if (!global.is_null()) options.global = std::move(global);
        // A fatal failure returns from the function it happens in and no further, so callers wrap
        // BootAt in ASSERT_NO_FATAL_FAILURE as well; otherwise they would go on with a game that
        // did not boot.
        ASSERT_NO_FATAL_FAILURE(Boot(options));
        RunMs(1200);  // the curtain, the bar's tween and the card's animation
    }
    bool AdBadge(const std::string& button) { return FindAny("GameUI/" + button)->FindChild("IconAd")->ActiveSelf(); }
};

// Step 39 fills the bar and step 20 gives 20/39, about 0.513. The dump's number and the drawn size
// are checked apart, since the size gets there by a tween that BootAt waits out.
TEST_F(GameScreenTest, TheLevelBarFillsByStepsOfThirtyNine) {
    for (int step : {0, 20, 39}) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_NO_FATAL_FAILURE(BootAt({{"LevelStep", step}}));
        EXPECT_FLOAT_EQ(Dump()["levelbar"].get<float>(), float(step) / 39.f);
        EXPECT_FLOAT_EQ(Part<eng::Scrollbar>("GameUI/LevelBar")->Size(), float(step) / 39.f) << "after the tween";
        // Empties the data folder too, so the next row starts from its own save and not from this
        // one.
        Restart();
    }
}

TEST_F(GameScreenTest, LevelLabelsTakeTheirSizeFromTheirLength) {
    struct Case {
        int level;
        const char *pre, *next;
        float preSize, nextSize;
    };
    // In each row the next level has one digit more, so one boot checks two lengths: one or two
    // digits give 60, three 40, four 30, five 25. Level 99 shows "99" at 60 and "100" at 40.
    for (const Case& c : {Case{9, "9", "10", 60, 60}, Case{99, "99", "100", 60, 40}, Case{9999, "9999", "10000", 30, 25}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        ASSERT_NO_FATAL_FAILURE(BootAt({{"Level", c.level}}));
        auto* pre = Part<eng::Text>("GameUI/PreLevelText");
        auto* next = Part<eng::Text>("GameUI/NextLevelText");
        ASSERT_TRUE(pre && next);
        EXPECT_EQ(pre->GetText(), c.pre);
        EXPECT_EQ(next->GetText(), c.next);
        EXPECT_FLOAT_EQ(pre->FontSize(), c.preSize);
        EXPECT_FLOAT_EQ(next->FontSize(), c.nextSize);
        Restart();
    }
}

// Each point as the player sees it: claimable (enabled, open marker, pulsing), claimed (disabled,
// open marker, still) or locked (disabled, closed marker).
char PointState(eng::GameObject& point) {
    auto* lock = point.GetComponent<game::SimpleLock>();
    bool enabled = point.GetComponent<eng::Button>()->Enabled();
    bool open = point.FindChild("Unlock")->ActiveSelf();
    bool closed = point.FindChild("Lock")->ActiveSelf();
    if (enabled && open && !closed && lock->Pulsing()) return 'C';
    if (!enabled && open && !closed && !lock->Pulsing()) return 'D';
    if (!enabled && !open && closed && !lock->Pulsing()) return 'L';
    // A mix that fits none of the three states, such as enabled with the closed marker, spoils the
    // compared string instead of passing as a near match.
    return '?';
}

// The expected fill runs straight between the marks: level 4 lies halfway from 0.015 at level 3 to
// 0.265 at level 5, so 0.14, and level 30 is 5/25 of the way from 0.75 at level 25 to 1 at level
// 50, so 0.8.
TEST_F(GameScreenTest, TheRewardCardShowsTheLevelsBand) {
    struct Case {
        int level;
        // Flags left out are false: {false, true} claims the second point alone, which is the D in
        // "CDCCL".
        std::array<bool, 5> claimed;
        float fill;
        const char* points;
    };
    const Case cases[] = {
        {3, {}, 0.015f, "CLLLL"},
        {4, {true}, 0.14f, "DLLLL"},
        {5, {true}, 0.265f, "DCLLL"},
        {10, {}, 0.5f, "CCCLL"},
        {25, {false, true}, 0.75f, "CDCCL"},
        {30, {}, 0.8f, "CCCCL"},
        {50, {}, 1.f, "CCCCC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        eng::Json global;
        // The array counts from 0 and the saved keys from 1, so claimed[0] becomes Progress1.
        for (int k = 0; k < 5; ++k) global["Progress" + std::to_string(k + 1)] = c.claimed[size_t(k)];
        ASSERT_NO_FATAL_FAILURE(BootAt({{"Level", c.level}}, global));
        EXPECT_NEAR(Part<eng::Scrollbar>("GameUI/Scrollbar")->Size(), c.fill, 1e-5);
        std::string points;
        for (int k = 1; k <= 5; ++k) points += PointState(*Find("GameUI/Point" + std::to_string(k)));
        EXPECT_EQ(points, c.points);
        Restart();
    }
}

TEST_F(GameScreenTest, AboveLevelFiftyTheCardIsHidden) {
    ASSERT_NO_FATAL_FAILURE(BootAt({{"Level", 51}}));
    // The card is expected to be hidden, so it is reached from the screen's root; the kit's Find
    // is for objects that are shown.
    eng::GameObject* card = eng::GameObject::Find("GameUI")->FindDeep("PPCard");
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->ActiveSelf());
    EXPECT_FALSE(Buttons().contains("GameUI/Point1"));
}

TEST_F(GameScreenTest, WhileTheCenterIsClosedTheCashButtonAndTheMoneyIconsAreHidden) {
    ASSERT_NO_FATAL_FAILURE(BootAt({{"Level", 3}}));
    EXPECT_FALSE(Find("GameUI/ScoreTextText")->Parent()->Parent()->FindChild("PPBtn")->ActiveSelf());
    EXPECT_FALSE(Buttons().contains("GameUI/PPBtn"));
    for (int k = 1; k <= 5; ++k) {
        auto* point = Part<game::SimpleLock>("GameUI/Point" + std::to_string(k));
        EXPECT_EQ(point->Icon()->GetText(), point->PropIcon);
    }
}

TEST_F(GameScreenTest, AMilestoneClaimGrantsItsPropAndTakesAwayThatButtonsAdvertBadge) {
    ASSERT_NO_FATAL_FAILURE(BootAt({{"Level", 3}}));
    for (const char* b : {"ShuffleBtn", "FilterBtn", "DoubleBtn", "MultipleBtn"}) EXPECT_TRUE(AdBadge(b)) << b;
    // Registered after the boot, so the count covers the clicks below and nothing raised while
    // loading.
    Log({"U2GGainProgress"});
    Click("GameUI/Point1");
    EXPECT_EQ(Count("U2GGainProgress"), 1);
    EXPECT_TRUE(Get<game::IGlobal>().Progress1());
    EXPECT_TRUE(Get<game::IGlobal>().PropShuffleNumCanUse());
    EXPECT_FALSE(AdBadge("ShuffleBtn"));
    for (const char* b : {"FilterBtn", "DoubleBtn", "MultipleBtn"}) EXPECT_TRUE(AdBadge(b)) << b;
    EXPECT_EQ(PointState(*Find("GameUI/Point1")), 'D');

    // A claimed point takes no second claim.
    Click("GameUI/Point1");
    EXPECT_EQ(Count("U2GGainProgress"), 1);

    // The granted use is spent by the shuffle button, and the badge comes back.
    Click("GameUI/ShuffleBtn");
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Get<game::IGlobal>().PropShuffleNumCanUse());
    EXPECT_TRUE(AdBadge("ShuffleBtn"));
}

TEST_F(GameScreenTest, TheTopBarShowsMultiplierAndScore) {
    ASSERT_NO_FATAL_FAILURE(BootAt({{"Multiple", 3}, {"Score", 1234}}));
    EXPECT_EQ(Texts()["GameUI/MultipleText"], "x3");
    // From a thousand up the score is shortened to two decimals and a letter: 1234 reads 1.23K.
    EXPECT_EQ(Texts()["GameUI/ScoreTextText"], "1.23K");
}

TEST_F(GameScreenTest, TheCashButtonTextGetsADollarSignOnlyWhenItHasNone) {
    ASSERT_NO_FATAL_FAILURE(BootAt({}));
    auto* top = Part<game::TopInfo>("GameUI/TopInfo");
    auto* text = Part<eng::Text>("GameUI/PPNumTxt");
    // Called directly, because the button stays hidden while the center is closed.
    top->SetPPBtnActive(true, "12.34");
    EXPECT_EQ(text->GetText(), "$12.34");
    EXPECT_TRUE(Buttons().contains("GameUI/PPBtn"));
    top->SetPPBtnActive(true, "$5.00");
    EXPECT_EQ(text->GetText(), "$5.00");
    top->SetPPBtnActive(false, "$5.00");
    EXPECT_FALSE(Buttons().contains("GameUI/PPBtn"));
}

TEST_F(GameScreenTest, TheBoardsLockCoversTheSixButtonsButNeverTheCashButton) {
    ASSERT_NO_FATAL_FAILURE(BootAt({}));
    // The cash button has to be shown first, or the dump would have no entry to prove it stays
    // enabled.
    Part<game::TopInfo>("GameUI/TopInfo")->SetPPBtnActive(true, "1.00");
    const char* six[] = {"PauseBtn", "ThemeBtn", "ShuffleBtn", "FilterBtn", "DoubleBtn", "MultipleBtn"};
    auto& ui = Get<game::IGameUI>();
    ui.Lock();
    // Locked twice but unlocked once below: the lock is a flag and does not count, so a single
    // Unlock frees the buttons.
    ui.Lock();
    eng::Json buttons = Buttons();
    for (const char* b : six) EXPECT_FALSE(buttons[std::string("GameUI/") + b]["enabled"].get<bool>()) << b;
    EXPECT_TRUE(buttons["GameUI/PPBtn"]["enabled"].get<bool>());
    ui.Unlock();
    buttons = Buttons();
    for (const char* b : six) EXPECT_TRUE(buttons[std::string("GameUI/") + b]["enabled"].get<bool>()) << b;
}

TEST_F(GameScreenTest, ThePreviewShowsTheValueOnTheBallOfItsKindAndHides) {
    ASSERT_NO_FATAL_FAILURE(BootAt({}));
    auto& ui = Get<game::IGameUI>();
    auto* a = Part<eng::Image>("GameUI/PreviewAImage");
    auto* b = Part<eng::Image>("GameUI/PreviewBImage");
    auto* label = Part<eng::Text>("GameUI/PreviewTextText");
    eng::Transform& holder = Find("GameUI/Preview")->transform();

    // Values are powers of two: 10 stands for 1024, which the label shortens to "1K".
    ui.ShowPreview(10);
    EXPECT_FALSE(a->Enabled());
    EXPECT_TRUE(b->Enabled());
    EXPECT_EQ(label->GetText(), "1K");
    EXPECT_FLOAT_EQ(label->FontSize(), 55);
    EXPECT_EQ(Texts()["GameUI/PreviewTextText"], "1K");

    // Quick links punch again from the resting size: the ball does not grow.
    for (int p : {5, 6, 7}) {
        // The next call comes 50 ms after the last, while the ball may still be punching. A punch
        // that took the current scale as its resting size would leave the holder above 1 at the
        // end.
        ui.ShowPreview(p);
        RunMs(50);
    }
    EXPECT_TRUE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    RunMs(300);
    EXPECT_FLOAT_EQ(holder.LocalScale().x, 1);

    ui.ShowPreview(3);
    RunMs(100);
    ui.HidePreview();
    // Hiding in mid-punch puts the scale back at once; the same check 300 ms later shows that no
    // leftover tween moves it again.
    EXPECT_FLOAT_EQ(holder.LocalScale().x, 1);
    EXPECT_FALSE(a->Enabled() || b->Enabled() || label->Enabled());
    RunMs(300);
    EXPECT_FLOAT_EQ(holder.LocalScale().x, 1);
    EXPECT_FALSE(Texts().contains("GameUI/PreviewTextText"));
}

TEST_F(GameScreenTest, TheThemeButtonRecoloursThePropButtonsAndTheOverlayBackgrounds) {
    ASSERT_NO_FATAL_FAILURE(BootAt({}));
    auto* shuffle = Part<eng::Image>("GameUI/ShuffleBtn");
    // Read while the settings are hidden: a theme change must reach screens that are not open.
    auto* settings = Part<eng::Image>("SettingUI/Background");
    EXPECT_EQ(shuffle->Color().ToHtmlRGB(), "#2C2C2C");
    Click("GameUI/ThemeBtn");
    EXPECT_EQ(Dump()["theme"]["dark"], false);
    EXPECT_EQ(shuffle->Color().ToHtmlRGB(), "#FFFFFF");
    EXPECT_EQ(settings->Color().ToHtmlRGB(), "#FFFFFF");
    EXPECT_FLOAT_EQ(settings->Color().a, 0.76f);
    for (const char* screen : {"InfoUI/Background", "ResetUI/Background"})
        EXPECT_EQ(Part<eng::Image>(screen)->Color().ToHtmlRGB(), "#FFFFFF") << screen;
    // A second tap within the lock does nothing; after it the theme switches back.
    Click("GameUI/ThemeBtn");
    EXPECT_EQ(Dump()["theme"]["dark"], false);
    // Outlasts the lock, so the next tap counts.
    RunMs(400);
    Click("GameUI/ThemeBtn");
    EXPECT_EQ(shuffle->Color().ToHtmlRGB(), "#2C2C2C");
}

}  // namespace
