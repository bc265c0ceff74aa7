// The widgets on the real screens: lock and handlers of the button family, the switch's moves, the
// milestone point's pulse and icons, the ball badge.
#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui_Kit.h"
#include "widget/Ball.h"
#include "widget/ImageButton.h"
#include "widget/TextButton.h"
#include "widget/SimpleButton.h"
#include "widget/SimpleLock.h"
#include "widget/SimpleToggle.h"

using ui_test::UiGameTest;

namespace {

// Boots the real screens for each test and lets 1200 ms pass, so the tests look up widgets by path
// in an interface that is already running.
class WidgetTest : public UiGameTest {
protected:
    void SetUp() override {
        // A failed ASSERT inside Boot returns from Boot alone; the wrapper makes SetUp stop as
        // well, and gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(Boot());
        RunMs(1200);
    }
};

TEST_F(WidgetTest, LockAndUnlockAreIdempotentAndRemoveHandlerDropsEveryListener) {
    auto* button = Part<game::SimpleButton>("SettingUI/ReturnBtn");
    ASSERT_NE(button, nullptr);
    eng::Button& engine = *button->Self();
    button->Lock();
    button->Lock();
    EXPECT_FALSE(engine.Enabled());
    // A disabled button refuses the click and reports it by returning false.
    EXPECT_FALSE(engine.Click());
    button->Unlock();
    button->Unlock();
    EXPECT_TRUE(engine.Enabled());

    // One handler goes in through the widget and one straight into the engine's button, so the
    // counters show that RemoveHandler clears both kinds.
    int mine = 0, theirs = 0;
    button->AddHandler([&] { ++mine; });
    engine.AddListener([&] { ++theirs; });
    button->RemoveHandler();
    EXPECT_EQ(engine.ListenerCount(), 0u) << "the view's own handler goes as well";
    engine.Click();
    EXPECT_EQ(mine + theirs, 0);
}

// A click's own lock and the screen's lock are two reasons; the button works only without both,
// whichever lets go first.
TEST_F(WidgetTest, AButtonWorksOnlyWhenNeitherItsOwnNorTheScreensLockHoldsIt) {
    auto* button = Part<game::SimpleButton>("SettingUI/ReturnBtn");
    ASSERT_NE(button, nullptr);
    eng::Button& engine = *button->Self();
    button->Lock();
    button->SetScreenLocked(true);
    button->SetScreenLocked(false);
    EXPECT_FALSE(engine.Enabled()) << "the screen letting go does not end the click's own lock";
    // The button's own lock is still held from above. This time it is the first to go, which
    // covers the other order of release.
    button->SetScreenLocked(true);
    button->Unlock();
    EXPECT_FALSE(engine.Enabled()) << "the click's time ending does not open a locked screen";
    button->SetScreenLocked(false);
    EXPECT_TRUE(engine.Enabled());
}

TEST_F(WidgetTest, TheSwitchClosedThenOpenedAtOnceEndsOpenAndInteractable) {
    auto* toggle = Part<game::SimpleToggle>("SettingUI/SoundBtn");
    ASSERT_NE(toggle, nullptr);
    // Forget lets the move run on without being awaited, so OpenTween below starts while this one
    // is still under way.
    toggle->CloseTween().Forget();
    EXPECT_FALSE(toggle->Self()->Interactable()) << "not while the ball moves";
    toggle->OpenTween().Forget();
    // The move back is still going at 200 ms and has ended by 500 ms. The ball rests at 36 when
    // open and at -36 when closed.
    RunMs(200);
    EXPECT_FALSE(toggle->Self()->Interactable());
    RunMs(300);
    EXPECT_FLOAT_EQ(toggle->Ball()->transform().LocalPosition().x, 36);
    EXPECT_TRUE(toggle->Open()->Enabled());
    EXPECT_FALSE(toggle->Close()->Enabled());
    EXPECT_TRUE(toggle->Self()->Interactable());
}

TEST_F(WidgetTest, ANewerMoveOfTheSwitchKeepsItBusyUntilItsOwnEnd) {
    auto* toggle = Part<game::SimpleToggle>("SettingUI/SoundBtn");
    ASSERT_NE(toggle, nullptr);
    // The switch has to start open, or closing it would not be a real move to supersede.
    ASSERT_TRUE(toggle->Open()->Enabled());
    toggle->CloseTween().Forget();
    // Closing starts at 0 ms and opening at 160. The check at 410 falls after the first move's end
    // but only 250 ms into the second; at 560 the second has run for 400 ms and is done.
    RunMs(160);
    toggle->OpenTween().Forget();
    RunMs(250);  // past the first move's end, before the second's
    EXPECT_FALSE(toggle->Self()->Interactable());
    EXPECT_FALSE(toggle->Close()->Enabled()) << "the superseded move does not show the closed track";
    RunMs(150);
    EXPECT_TRUE(toggle->Self()->Interactable());
    EXPECT_TRUE(toggle->Open()->Enabled());
    EXPECT_FLOAT_EQ(toggle->Ball()->transform().LocalPosition().x, 36);
}

TEST_F(WidgetTest, TheSwitchShowsItsCaptionAndColoursAndMovesByTheFlag) {
    auto* toggle = Part<game::SimpleToggle>("SettingUI/SoundBtn");
    ASSERT_NE(toggle, nullptr);
    // The first colour goes to the icon and the second to the background; true sends the ball to
    // the closed side at -36.
    toggle->Show("SOUND", {1, 0, 0, 1}, {0, 0, 1, 1}, true);
    RunMs(400);
    EXPECT_EQ(toggle->MText()->GetText(), "SOUND");
    EXPECT_EQ(toggle->MIcon()->Color(), (eng::Color{1, 0, 0, 1}));
    EXPECT_EQ(toggle->BackGround()->Color(), (eng::Color{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(toggle->Ball()->transform().LocalPosition().x, -36);
    EXPECT_TRUE(toggle->Close()->Enabled());
}

TEST_F(WidgetTest, UnlockingAPointTwiceStartsOnePulseAndGainStopsItAtRest) {
    auto* point = Part<game::SimpleLock>("GameUI/Point1");
    ASSERT_NE(point, nullptr);
    eng::GameObject& marker = *point->gameObject().FindChild("Unlock");
    // Other tweens may be running on the screen, so the pulse is counted against this number and
    // not against zero.
    const size_t before = eng::Tweens::ActiveCount();
    point->Unlock(false);
    EXPECT_TRUE(point->Pulsing());
    EXPECT_EQ(eng::Tweens::ActiveCount(), before + 1);
    point->Unlock(false);
    EXPECT_EQ(eng::Tweens::ActiveCount(), before + 1) << "one pulse, not two";
    EXPECT_TRUE(marker.ActiveSelf());
    EXPECT_FALSE(point->gameObject().FindChild("Lock")->ActiveSelf());

    RunMs(250);  // mid-pulse: the marker is not at its resting size
    EXPECT_NE(marker.transform().LocalScale().x, 1.f);
    // Gain has to end the tween and also put the scale back, since stopping in mid-pulse would
    // leave the marker at an in-between size.
    point->Gain();
    EXPECT_FALSE(point->Pulsing());
    EXPECT_EQ(eng::Tweens::ActiveCount(), before);
    EXPECT_FLOAT_EQ(marker.transform().LocalScale().x, 1);
    EXPECT_FALSE(point->gameObject().GetComponent<eng::Button>()->Enabled());
    EXPECT_TRUE(marker.ActiveSelf()) << "a claimed point keeps its open marker";

    // Lock swaps the two markers back even after the point was claimed.
    point->Lock();
    EXPECT_FALSE(marker.ActiveSelf());
    EXPECT_TRUE(point->gameObject().FindChild("Lock")->ActiveSelf());
}

TEST_F(WidgetTest, AClaimedPointUnlocksWithoutPulse) {
    auto* point = Part<game::SimpleLock>("GameUI/Point2");
    ASSERT_NE(point, nullptr);
    // With true the point goes straight to the state that Gain leaves: marker shown, button off,
    // no tween.
    point->Unlock(true);
    EXPECT_FALSE(point->Pulsing());
    EXPECT_FALSE(point->gameObject().GetComponent<eng::Button>()->Enabled());
    EXPECT_TRUE(point->gameObject().FindChild("Unlock")->ActiveSelf());
}

TEST_F(WidgetTest, IconSetPicksTheCashOrThePropIcon) {
    auto* point = Part<game::SimpleLock>("GameUI/Point3");
    ASSERT_NE(point, nullptr);
    // With equal icons the checks below could not tell one branch of IconSet from the other.
    ASSERT_NE(point->PropIcon, point->PPIcon);
    point->IconSet(true);
    EXPECT_EQ(point->Icon()->GetText(), point->PPIcon);
    point->IconSet(false);
    EXPECT_EQ(point->Icon()->GetText(), point->PropIcon);
}

TEST_F(WidgetTest, ABallBadgeUsesTheSquareForOddTensAndTheBoardsLabel) {
    struct Case {
        int p;
        bool square;
        const char* label;
        float size;
    };
    auto* ball = Part<game::Ball>("InfoUI/Ball1");
    ASSERT_NE(ball, nullptr);
    eng::GameObject& object = ball->gameObject();
    // p / 10 decides the shape: 19 gives 1, which is odd, so image B; 20 gives 2, so image A. The
    // size follows the label's length: 55 for two characters, 50 for three, 40 for four. One ball
    // serves all the cases and the shapes alternate, so each Show must also switch the previous
    // image off.
    for (const Case& c : {Case{10, true, "1K", 55}, Case{9, false, "512", 50}, Case{19, true, "512K", 40},
                          Case{20, false, "1M", 55}}) {
        SCOPED_TRACE("value " + std::to_string(c.p));
        ball->Show(c.p);
        EXPECT_EQ(object.FindChild("B")->GetComponent<eng::Image>()->Enabled(), c.square);
        EXPECT_EQ(object.FindChild("A")->GetComponent<eng::Image>()->Enabled(), !c.square);
        auto* label = object.FindChild("Label")->GetComponent<eng::Text>();
        EXPECT_EQ(label->GetText(), c.label);
        EXPECT_FLOAT_EQ(label->FontSize(), c.size);
    }
}

TEST_F(WidgetTest, ATextButtonShowsItsCaptionOnItsBackground) {
    // Built by hand with the parts the widget works on: an image and a button on the object
    // itself, and a child called Text for the caption. They are in place before TextButton is
    // added.
    eng::GameObject& object = eng::GameObject::Create("Plain");
    object.AddComponent<eng::Image>();
    object.AddComponent<eng::Button>();
    eng::GameObject& caption = eng::GameObject::Create("Text", &object);
    caption.AddComponent<eng::Text>();
    auto& button = object.AddComponent<game::TextButton>();
    button.Show("OK", {0, 1, 0, 1});
    EXPECT_EQ(button.Text()->GetText(), "OK");
    EXPECT_EQ(button.BackGround()->Color(), (eng::Color{0, 1, 0, 1}));
    int clicks = 0;
    button.AddHandler([&] { ++clicks; });
    button.Self()->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, AButtonWithoutItsPartsIsLeftAloneInsteadOfCrashing) {
    // The object has neither a button nor an image, so Self() is null and each call has to return
    // without touching the part it lacks.
    eng::GameObject& object = eng::GameObject::Create("Bare");
    auto& button = object.AddComponent<game::ImageButton>();
    button.Lock();
    button.AddHandler([] {});
    button.Show({1, 1, 1, 1}, {0, 0, 0, 1});
    button.SetAdIcon(false);
    EXPECT_EQ(button.Self(), nullptr);
}

}  // namespace
