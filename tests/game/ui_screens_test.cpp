// The overlay screens driven through the real game: pause and resume, info, reset, sound, the prop
// buttons' double-tap guard and the tip.
#include <gtest/gtest.h>

#include "controller/ITouch.h"
#include "progress/IGlobal.h"
#include "ui/ISettingUI.h"
#include "sdk/IPPUI.h"
#include "sdk/PPLoginUI.h"
#include "sdk/UIPPCollectData.h"
#include "core/GameEvents.h"
#include "progress/ILevel.h"
#include "engine/app/EventBus.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui_Kit.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavSdk.h"

using game_test::Board;
using ui_test::UiGameTest;

namespace {

// Three 3s in the bottom row: a chain that is always there.
constexpr const char* Threes = "1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 1 / 3 4 3 4 3 / 3 3 3 2 1";

// Tests act as a player does, by clicks through the pointer, and then compare the overlays shown,
// the dump and the logged events. Events are raised by hand where no button leads to the case.
class ScreensTest : public UiGameTest {
protected:
    // Takes the options by value and fills in the board if the test set none, so the caller's copy
    // stays as it was. It returns with the side screens loaded and the board idle, which the
    // clicks in the tests rely on.
    void BootIdle(game_test::BootOptions options = {}) {
        if (!options.board) options.board = Board::Parse(Threes);
        ASSERT_NO_FATAL_FAILURE(Boot(options));
        // The side screens load after "GameStart"; the curtain fades for a second.
        RunMs(1200);
        ASSERT_TRUE(WaitIdle());
    }
};

TEST_F(ScreensTest, AfterStartOnlyTheGameScreenShowsAndEverySideScreenIsLoadedHidden) {
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    eng::Json screens = Screens();
    // Compares the whole object, so a screen that is added, missing or left open fails here.
    EXPECT_EQ(screens, (eng::Json{{"GameUI", true}, {"Loading", false}, {"SettingUI", false}, {"ResetUI", false},
                                  {"InfoUI", false}, {"TipUI", false}, {"PPCollectUI", false},
                                  {"PPCashOutUI", false}, {"PPLoginUI", false}, {"PPRuleUI", false}, {"TestAd", false}}));
    for (const char* root : {"SettingUI", "ResetUI", "InfoUI", "TipUI", "PPCollectUI", "PPCashOutUI", "PPLoginUI",
                             "PPRuleUI"})
        EXPECT_NE(eng::GameObject::Find(root), nullptr) << root << " is not loaded";
}

TEST_F(ScreensTest, PauseOpensTheSettingsAndStopsTheBoardReturnResumesWithAHintAtOnce) {
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    Log({"U2UChangeUI", "GameEnd", "GameStart"});
    Click("GameUI/PauseBtn");
    // The order matters as well as the content: the settings open first, then the board stops.
    EXPECT_EQ(Events, (std::vector<std::string>{"U2UChangeUI open SettingUI", "GameEnd"}));
    EXPECT_EQ(Overlays(), std::vector<std::string>{"SettingUI"});
    EXPECT_FALSE(Dump()["running"].get<bool>());
    // The game screen's buttons are locked under the settings.
    EXPECT_FALSE(Buttons()["GameUI/ShuffleBtn"]["enabled"].get<bool>());
    EXPECT_EQ(Texts()["SettingUI/Text"], "SOUND");

    // A drag on the paused board starts no chain (the settings also cover it).
    Press(0, 0);
    MoveTo(1, 0);
    Frame();
    EXPECT_EQ(Dump()["chain"], eng::Json::array());
    Release();

    RunMs(400);
    // Drops the opening events so that the next comparison holds the closing pair alone.
    Events.clear();
    Click("SettingUI/ReturnBtn");
    EXPECT_EQ(Events, (std::vector<std::string>{"U2UChangeUI close SettingUI", "GameStart"}));
    EXPECT_EQ(Overlays(), std::vector<std::string>{});
    // One frame is all the hint gets: it must be there right after resuming, not after the usual
    // wait.
    Frame();
    eng::Json state = Dump();
    EXPECT_TRUE(state["running"].get<bool>());
    EXPECT_FALSE(state["hint"].empty()) << "the hint shows at once after resuming";
    EXPECT_TRUE(Buttons()["GameUI/ShuffleBtn"]["enabled"].get<bool>());
}

// The dump's layout is all a driver outside the game has to aim its touches: a drag over its cell
// centres links the balls under them, and a tap in a button's box presses that button.
TEST_F(ScreensTest, TouchesAimedByTheDumpLayoutHitTheCellsAndButtonsItNames) {
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    eng::Json state = Dump();
    // A reference into state, which therefore has to stay unchanged and alive as long as centre is
    // used.
    const eng::Json& layout = state["layout"];
    EXPECT_EQ(layout["screen"], (eng::Json::array({540, 960})));
    const std::vector<int> values = state["board"]["values"].get<std::vector<int>>();
    ASSERT_EQ(layout["cells"].size(), values.size());
    // Cells and board values share one index, and a cell holds its centre as x, y.
    auto centre = [&](size_t i) {
        return eng::Vec2{layout["cells"][i][0].get<float>(), layout["cells"][i][1].get<float>()};
    };
    // The three 3s of the bottom row, found the way the browser test finds them: by value.
    size_t first = values.size();
    // The row has five columns, so a run of three must start in column 0, 1 or 2; without i % 5 <
    // 3 a run could wrap into the next row. values.size() means "not found" and also ends the loop
    // at the first hit.
    for (size_t i = 0; i + 2 < values.size() && first == values.size(); ++i)
        if (i % 5 < 3 && values[i] == 3 && values[i + 1] == 3 && values[i + 2] == 3) first = i;
    ASSERT_LT(first, values.size());
    Press(centre(first));
    MoveTo(centre(first + 1));
    MoveTo(centre(first + 2));
    Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_NE(Dump()["board"]["values"].get<std::vector<int>>(), values) << "the chain did not merge";

    // Dumped again, since the first dump was taken before the chain changed the game.
    const eng::Json box = Dump()["layout"]["buttons"]["GameUI/PauseBtn"];
    ASSERT_EQ(box.size(), 4u);
    // The box holds two opposite corners, x at 0 and 2 and y at 1 and 3; their averages give the
    // middle.
    Press({(box[0].get<float>() + box[2].get<float>()) / 2, (box[1].get<float>() + box[3].get<float>()) / 2});
    Release();
    EXPECT_EQ(Overlays(), std::vector<std::string>{"SettingUI"});
}

// The center can answer before the cash screens have loaded (a quick network, a slow browser):
// the daily offer it asks for then must show once they have, not be lost.
TEST_F(ScreensTest, ACollectAskedBeforeTheCashScreensLoadShowsOnceTheyHave) {
    bool asked = false;
    game_test::BootOptions options;
    // Runs during Boot, so the lambda may hold asked by reference.
    options.eachBootFrame = [&] {
        eng::ServiceRegistry* registry = eng::ServiceRegistry::Main();
        // Waits for the gap the test is about: the cash service is built and can take the event,
        // but its collect screen does not exist yet. The asked flag makes it one raise, however
        // many frames the gap lasts.
        if (asked || !registry || !registry->IsBuilt<game::IPPUI>() || eng::GameObject::Find("PPCollectUI")) return;
        auto offer = std::make_shared<game::UIPPCollectData>();
        offer->EventName = "Sign";
        eng::EventBus::Main().Raise(game::events::U2GPPCollect::Event, game::events::U2GPPCollect{true, offer});
        asked = true;
    };
    ASSERT_NO_FATAL_FAILURE(BootIdle(options));
    // Without this the test could pass without ever having met the gap.
    ASSERT_TRUE(asked) << "the cash screens were there from the first frame";
    EXPECT_TRUE(Screens()["PPCollectUI"].get<bool>());
}

TEST_F(ScreensTest, InfoHidesTheSettingsShowsTheRangeAndClosingItResumesWithNoScreenOpen) {
    struct Case {
        int min, max;
        std::vector<std::string> labels;
    };
    // A ball's label is 2 to the power of its value: 1 to 6 reads 2 to 64, and 2 to 7 reads 4 to
    // 128.
    for (const Case& c : {Case{1, 6, {"2", "4", "8", "16", "32", "64"}}, Case{2, 7, {"4", "8", "16", "32", "64", "128"}}}) {
        SCOPED_TRACE("range " + std::to_string(c.min) + " to " + std::to_string(c.max));
        game_test::BootOptions options;
        options.level = {{"MinValue", c.min}, {"MaxValue", c.max}};
        ASSERT_NO_FATAL_FAILURE(BootIdle(options));
        Click("GameUI/PauseBtn");
        RunMs(400);
        Click("SettingUI/InfoBtn");
        // The info screen replaces the settings; it does not lie on top of them.
        EXPECT_EQ(Overlays(), std::vector<std::string>{"InfoUI"});
        std::vector<std::string> labels;
        for (int k = 1; k <= 6; ++k) labels.push_back(Part<eng::Text>("InfoUI/Ball" + std::to_string(k), "Label")->GetText());
        EXPECT_EQ(labels, c.labels);

        // Events belongs to the test object and survives Restart, so the second round would
        // otherwise begin with the first round's entries.
        Events.clear();
        Log({"U2UChangeUI", "GameStart"});
        Click("InfoUI/CloseBtn");
        EXPECT_EQ(Events, (std::vector<std::string>{"U2UChangeUI close InfoUI", "GameStart"}));
        EXPECT_EQ(Overlays(), std::vector<std::string>{});
        EXPECT_TRUE(Dump()["running"].get<bool>());
        Restart();
    }
}

TEST_F(ScreensTest, AFilterPropRaisesTheRangeTheInfoScreenShows) {
    game_test::BootOptions options;
    // One free use lets the filter button work without an advert.
    options.global = {{"PropFilterNum", 1}};
    ASSERT_NO_FATAL_FAILURE(BootIdle(options));
    Click("GameUI/FilterBtn");
    ASSERT_TRUE(WaitIdle());
    // Everything below rests on this: with the smallest value at 2, the first ball reads 4 and the
    // sixth, value 7, reads 128.
    ASSERT_EQ(Get<game::ILevel>().MinValue(), 2);
    Click("GameUI/PauseBtn");
    RunMs(400);
    Click("SettingUI/InfoBtn");
    EXPECT_EQ(Part<eng::Text>("InfoUI/Ball1", "Label")->GetText(), "4");
    EXPECT_EQ(Part<eng::Text>("InfoUI/Ball6", "Label")->GetText(), "128");
}

TEST_F(ScreensTest, ResetConfirmClosesRaisesResetThenStartAndDealsANewBoardKeepingTheLevel) {
    game_test::BootOptions options;
    options.level = {{"Level", 7}, {"Score", 12345}};
    ASSERT_NO_FATAL_FAILURE(BootIdle(options));
    // A copy of the values taken before the reset, to show later that the board was dealt anew.
    std::vector<int> before = Values();
    Click("GameUI/PauseBtn");
    RunMs(400);
    Click("SettingUI/ResetBtn");
    EXPECT_EQ(Overlays(), std::vector<std::string>{"ResetUI"});
    EXPECT_EQ(Texts()["ResetUI/Title"], "RESET PROGRESS?");

    Log({"U2UChangeUI", "U2GReset", "GameStart"});
    Click("ResetUI/ResetBtn");
    // The screen closes before the reset is raised, and the start comes last, so play resumes on
    // the new board.
    EXPECT_EQ(Events, (std::vector<std::string>{"U2UChangeUI close ResetUI", "U2GReset", "GameStart"}));
    EXPECT_EQ(Overlays(), std::vector<std::string>{});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Get<game::ILevel>().Score(), 0);
    // A reset clears the score and leaves the level, both in the model and in the labels checked
    // below.
    EXPECT_EQ(Get<game::ILevel>().Level(), 7);
    EXPECT_NE(Values(), before);
    EXPECT_EQ(Texts()["GameUI/ScoreTextText"], "0");
    EXPECT_EQ(Texts()["GameUI/PreLevelText"], "7");
}

TEST_F(ScreensTest, ResetCancelResumesAndOpeningTheSettingsHidesTheResetScreen) {
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    Click("GameUI/PauseBtn");
    RunMs(400);
    Click("SettingUI/ResetBtn");
    Log({"U2GReset", "GameStart"});
    Click("ResetUI/CloseBtn");
    // U2GReset is logged too, so a single GameStart proves that cancelling resets nothing.
    EXPECT_EQ(Events, std::vector<std::string>{"GameStart"});
    EXPECT_EQ(Overlays(), std::vector<std::string>{});

    // No stack of screens: the settings opened over the reset screen take its place.
    eng::EventBus::Main().Raise("U2UChangeUI", game::events::U2UChangeUI{true, "ResetUI"});
    eng::EventBus::Main().Raise("U2UChangeUI", game::events::U2UChangeUI{true, "SettingUI"});
    EXPECT_EQ(Overlays(), std::vector<std::string>{"SettingUI"});
}

TEST_F(ScreensTest, SwitchEventsWithAnUnknownNameOrAWrongPayloadChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    eng::EventBus& bus = eng::EventBus::Main();
    bus.Raise("U2UChangeUI", game::events::U2UChangeUI{true, "NoSuchUI"});
    // The text names a real screen, so a handler that accepted the wrong type would open it and be
    // caught. The raise after it carries no payload at all.
    bus.Raise("U2UChangeUI", std::string("SettingUI"));
    bus.Raise("U2UChangeUI");
    EXPECT_EQ(Overlays(), std::vector<std::string>{});
}

TEST_F(ScreensTest, TwoTapsOnTheSoundSwitchWithinItsLockToggleOnce) {
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    ASSERT_FALSE(Get<game::IGlobal>().Mute());
    Click("GameUI/PauseBtn");
    RunMs(400);
    Click("SettingUI/SoundBtn");
    RunMs(100);
    Click("SettingUI/SoundBtn");
    // The second tap comes 100 ms after the first, inside the lock. Had both counted, Mute would
    // be back at false.
    EXPECT_TRUE(Get<game::IGlobal>().Mute());
    RunMs(400);
    // The switch shows closed, and it takes taps again.
    EXPECT_TRUE(Part<eng::Image>("SettingUI/Close")->Enabled());
    EXPECT_FALSE(Part<eng::Image>("SettingUI/Open")->Enabled());
    EXPECT_EQ(Buttons()["SettingUI/SoundBtn"], (eng::Json{{"enabled", true}, {"interactable", true}}));
    Click("SettingUI/SoundBtn");
    EXPECT_FALSE(Get<game::IGlobal>().Mute());
}

TEST_F(ScreensTest, SettingsOpenWithTheSwitchClosedWhenMuted) {
    game_test::BootOptions options;
    options.global = {{"Mute", true}};
    ASSERT_NO_FATAL_FAILURE(BootIdle(options));
    Click("GameUI/PauseBtn");
    RunMs(400);
    EXPECT_TRUE(Part<eng::Image>("SettingUI/Close")->Enabled());
    // The knob stands at its closed position from the start, without a tap to move it there.
    EXPECT_FLOAT_EQ(Find("SettingUI/Ball")->transform().LocalPosition().x, -36);
}

TEST_F(ScreensTest, APropButtonTappedTwiceWithinItsLockRaisesOneEvent) {
    // Must come before the boot, since it writes the settings file and loads it.
    NoAdverts();
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    Log({"U2GShuffleProp"});
    Click("GameUI/ShuffleBtn");
    RunMs(100);
    Click("GameUI/ShuffleBtn");
    // The log entry for this event is its bare name, so Count matches it exactly.
    EXPECT_EQ(Count("U2GShuffleProp"), 1);
    RunMs(400);
    Click("GameUI/ShuffleBtn");
    EXPECT_EQ(Count("U2GShuffleProp"), 2);
}

TEST_F(ScreensTest, TheTipShowsNoAdsForTwoAndAHalfSecondsAndASecondOpeningKeepsTheFirstTimeline) {
    NoAdverts();
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    RunMs(2000);  // past the time the advert would have loaded
    // No free use and no advert ready: the prop request opens the tip.
    Click("GameUI/FilterBtn");
    ASSERT_TRUE(Shown("TipUI"));
    EXPECT_EQ(Texts()["TipUI/Text"], "NO ADS");
    // The click has already used up this much of the tip's time, so it is taken off the first
    // wait.
    const int opened = 2 * game_test::FrameMs;  // the click's press and release frames

    // Brings the clock to 2100 ms after the click, inside the fade that runs from 2000 to 2500 ms.
    RunMs(2100 - opened);
    auto* text = Part<eng::Text>("TipUI/Text");
    ASSERT_NE(text, nullptr);
    EXPECT_LT(text->Color().a, 1.f) << "fading after two seconds";
    // Opened again while fading (as the prop handlers open it): text and colours are set again,
    // and the first timeline still ends the tip.
    text->SetText("");
    eng::EventBus::Main().Raise("U2UChangeUI", game::events::U2UChangeUI{true, "TipUI"});
    EXPECT_EQ(text->GetText(), "NO ADS");
    EXPECT_FLOAT_EQ(text->Color().a, 1.f);
    EXPECT_FLOAT_EQ(Part<eng::Image>("TipUI/Background")->Color().a, 1.f);
    // 2400 ms by the first timeline, so the tip is still up. The 200 ms that follow pass 2500 and
    // must hide it; a timeline restarted at the second opening would have kept it until about
    // 4600.
    RunMs(300);
    EXPECT_TRUE(Shown("TipUI"));
    RunMs(200);
    EXPECT_FALSE(Shown("TipUI")) << "hidden by the first showing's timeline at 2.5 s";
}

TEST_F(ScreensTest, ADisposedScreenControllerLetsGoOfItsViewAndItsEvents) {
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    // The service interface has no Dispose of its own here, so the controller is reached through
    // IDisposable; a null result fails the test before the call.
    auto* settings = dynamic_cast<eng::IDisposable*>(&Get<game::ISettingUI>());
    ASSERT_NE(settings, nullptr);
    settings->Dispose();
    Frame();
    EXPECT_EQ(eng::GameObject::Find("SettingUI"), nullptr);
    eng::EventBus& bus = eng::EventBus::Main();
    // Mute starts as false, and a handler still registered would flip it.
    bus.Raise("U2GSound");
    EXPECT_FALSE(Get<game::IGlobal>().Mute()) << "the sound handler went with the controller";
    bus.Raise("U2UChangeUI", game::events::U2UChangeUI{true, "SettingUI"});
    // The view is gone by now, so a theme handler left behind would be working on a destroyed
    // screen.
    bus.Raise("U2GTheme");
    EXPECT_FALSE(Shown("SettingUI"));
}

TEST_F(ScreensTest, WithoutACenterTheCashOutScreenNamesNoMissingAmount) {
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    // Cash is kept in cents: 1234 is shown as 12.34.
    ZavNS::ZavSdk::GetAchievementManager()->AddCash(1234);
    eng::EventBus::Main().Raise(game::events::U2GPPCashOut::Event, game::events::U2GPPCashOut{{}, true});
    Frame();
    ASSERT_TRUE(Shown("PPCashOutUI"));
    EXPECT_EQ(Part<eng::Text>("PPCashOutUI/TxtMoneyNum")->GetText(), "12.34");
    EXPECT_FALSE(FindAny("PPCashOutUI/Tip1")->ActiveSelf());
    // With no center there is no amount to reach, so the tip stays hidden and the button cannot be
    // pressed.
    EXPECT_FALSE(Part<eng::Button>("PPCashOutUI/BtnPPCashOut")->Interactable());
}

// SubmitSuccess is called with the raw answer text, so no network is involved. An answer ends in
// one of three ways: its review id is taken out, it is a refusal, or the whole text is used as the
// id.
TEST_F(ScreensTest, TheLoginScreenReadsAWholeReviewAnswerOnlyWhenTheCheckedReaderTakesIt) {
    ASSERT_NO_FATAL_FAILURE(BootIdle());
    auto* login = eng::GameObject::Find("PPLoginUI")->GetComponent<game::PPLoginUI>();
    ASSERT_NE(login, nullptr);
    using Z = ZavNS::ZavAchievementManager;
    Z* store = ZavNS::ZavSdk::GetAchievementManager();
    ASSERT_NE(store, nullptr);
    const std::string whole = R"({"state":{"code":0},"data":{"review_id":"r-9"}})";
    struct Case {
        const char* what;
        std::string answer;
        const char* id;  // the review id kept and shown; nullptr: "Server not responding", nothing kept
    };
    // The NUL case gives its length, 3, because a string built from the bare literal would stop at
    // the NUL byte and lose the tail. All rows use one store, so kept ids pile up from row to row.
    const Case cases[] = {
        {"a bare id", "r-77", "r-77"},
        {"a whole answer", whole, "r-9"},
        {"a refusal", R"({"state":{"code":3}})", nullptr},
        // Anything the checked reader refuses is no answer: the text is the id as it came.
        {"text after a NUL byte", whole + std::string("\0{}", 3), ""},
        {"a repeated code", R"({"state":{"code":1,"code":0},"data":{"review_id":"r-9"}})", ""},
        {"a repeated id", R"({"state":{"code":0},"data":{"review_id":"r-9","review_id":"r-1"}})", ""},
        {"deep nesting", std::string(1000, '[') + std::string(1000, ']'), ""},
        {"a code out of range", R"({"state":{"code":18446744073709551615}})", ""},
        {"a code as text", R"({"state":{"code":"1"}})", ""},
        {"an id that is not text", R"({"state":{"code":0},"data":{"review_id":{"x":[1]}}})", ""},
        {"a state that is not an object", R"({"state":[0],"data":{"review_id":"r-9"}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read afresh for each row, since earlier rows have added ids; the checks compare against
        // this and not against a fixed text.
        const std::string before = store->GetAchievementText(Z::kReviewIds, "");
        // Malformed text must be dealt with inside the call; an exception from the reader may not
        // get out.
        EXPECT_NO_THROW(login->SubmitSuccess(c.answer));
        const std::string shown = Part<eng::Text>("PPLoginUI/TxtMsg")->GetText();
        const std::string kept = store->GetAchievementText(Z::kReviewIds, "");
        // The waiting mask has to go whatever the answer was, refusals included.
        EXPECT_FALSE(FindAny("PPLoginUI/Mask")->ActiveSelf());
        if (!c.id) {
            EXPECT_EQ(shown, game::PPLoginUI::NoServer);
            EXPECT_EQ(kept, before);
            continue;
        }
        // A row whose id has no characters expects the answer itself, unchanged, as the id.
        const std::string id = *c.id ? std::string(c.id) : c.answer;
        EXPECT_EQ(shown, game::PPLoginUI::Submitted + id);
        // Ids are appended with a comma in front, the first one included: after "r-77" and "r-9"
        // the text has grown by ",r-77,r-9".
        EXPECT_EQ(kept, before + "," + id);
    }
}

}  // namespace
