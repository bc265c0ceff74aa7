// The board's lock as the player meets it: through taps on the tool bar and drags over the balls,
// with the board's invariant looked at after every frame while the moves and props overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BoardWatch.h"
#include "handler/ICommand.h"
#include "node/Node.h"
#include "progress/ILevel.h"
#include "stage/IStage.h"
#include "ui_Kit.h"

using game_test::Board;

namespace {

// Two 5s side by side at the bottom left; no other pair links (each 2 x 2 block holds 1 to 4).
Board TwoFives() { return Board::Parse("1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 1 / 3 4 3 4 3 / 5 5 1 2 1"); }

class BoardLockTest : public ui_test::UiGameTest {
protected:
    void Start(game_test::BootOptions options) {
        ASSERT_NO_FATAL_FAILURE(Boot(std::move(options)));
        RunMs(1200);  // the loading curtain fades away
        _watch.emplace();
        ASSERT_EQ(_watch->Fault(), "");
    }

    // Frames for `ms` of game time, the board looked at after each.
    void Play(int ms) {
        for (int t = 0; t < ms; t += _frameMs) {
            Frame();
            ASSERT_EQ(_watch->Fault(), "") << t << " ms in; open: " << _watch->OpenInputs();
        }
    }
    void ClickChecked(const std::string& path) {
        ASSERT_NO_FATAL_FAILURE(Click(path));
        ASSERT_EQ(_watch->Fault(), "") << "open: " << _watch->OpenInputs();
    }
    int Uses(const char* prop) { return Dump()["global"][prop].get<int>(); }
    // Two side-by-side cells of equal value, a chain the finger can draw.
    static std::optional<std::pair<eng::Int2, eng::Int2>> EqualNeighbours(const std::vector<int>& values) {
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 4; ++x)
                if (values[size_t(x + 5 * y)] == values[size_t(x + 1 + 5 * y)]) return std::pair{eng::Int2{x, y}, eng::Int2{x + 1, y}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                if (values[size_t(x + 5 * y)] == values[size_t(x + 5 * y + 5)]) return std::pair{eng::Int2{x, y}, eng::Int2{x, y + 1}};
        return std::nullopt;
    }

    std::optional<game_test::BoardWatch> _watch;
};

}  // namespace

// From the second use on, a filter queues one filter per value up to the minimum: the empty ones
// end long before the real fall, and none of them may open the board while balls still fall.
TEST_F(BoardLockTest, WhileTheSecondFiltersBallsFallNoMoveOrPropGetsThrough) {
    struct Case {
        const char* what;
        int frameMs;
        int afterMs;  // since the filter's tap
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a free shuffle", 16, 480, [this] { ClickChecked("GameUI/ShuffleBtn"); }},
        {"a free shuffle at 120 frames a second", 8, 480, [this] { ClickChecked("GameUI/ShuffleBtn"); }},
        {"a drag over the board", 16, 200, [this] { Drag({{0, 0}, {1, 0}, {2, 0}}); }},
        {"a drag at 120 frames a second", 8, 200, [this] { Drag({{0, 0}, {1, 0}, {2, 0}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(
            Start({.board = Board::Parse("6 2 3 4 5 / 2 7 4 5 3 / 3 4 6 2 5 / 4 5 2 7 3 / 5 3 4 2 6"),
                   .level = {{"MinValue", 2}, {"MaxValue", 7}},
                   .global = {{"PropFilterNum", 1}, {"PropShuffleNum", 1}},
                   .frameMs = c.frameMs}));
        double score = Get<game::ILevel>().Score();
        ASSERT_NO_FATAL_FAILURE(ClickChecked("GameUI/FilterBtn"));
        ASSERT_NO_FATAL_FAILURE(Play(c.afterMs));
        ASSERT_NO_FATAL_FAILURE(c.act());
        ASSERT_NO_FATAL_FAILURE(Play(1500));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(_watch->Fault(), "");
        EXPECT_EQ(Uses("PropShuffleNum"), 1) << "the shuffle was refused, not spent";
        EXPECT_EQ(Get<game::ILevel>().Score(), score) << "no move was made while the balls fell";
        Restart();
    }
}

// The double's own tap locks its button for 330 ms; the board letting go in between does not
// open it again. One tap, one use, and every label ends on its value.
TEST_F(BoardLockTest, TwoTapsOnDoubleWithinItsLockSpendOneUse) {
    Board start = TwoFives();
    ASSERT_NO_FATAL_FAILURE(Start({.board = start, .global = {{"PropDoubleNum", 2}}}));
    ASSERT_NO_FATAL_FAILURE(ClickChecked("GameUI/DoubleBtn"));
    ASSERT_NO_FATAL_FAILURE(Play(100));
    ASSERT_NO_FATAL_FAILURE(ClickChecked("GameUI/DoubleBtn"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Uses("PropDoubleNum"), 1);
    std::vector<int> raised = start.values;
    for (int& v : raised) ++v;
    EXPECT_EQ(Values(), raised);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(NodeAt(i % 5, i / 5)->P(), raised[size_t(i)]) << "cell " << i;
    EXPECT_EQ(_watch->Fault(), "");

    // The button opens again once its own time is over.
    ASSERT_NO_FATAL_FAILURE(ClickChecked("GameUI/DoubleBtn"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Uses("PropDoubleNum"), 0);
    EXPECT_EQ(Value(0, 0), 7);
}

// A chain that merges right after a double is scored, merged and labelled by the cells' raised
// values, whether it was queued behind the double or drawn by the finger once the board let go.
TEST_F(BoardLockTest, AChainRightAfterADoubleCountsTheRaisedValues) {
    // Two 6s (the 5s doubled) score 2 x (64 + 64) before the multiple, and merge into a 7.
    ASSERT_NO_FATAL_FAILURE(Start({.board = TwoFives(), .global = {{"PropDoubleNum", 1}}}));
    const double expected = 2 * (64 + 64) * Get<game::ILevel>().Multiple();
    auto& command = Get<game::ICommand>();
    command.AddDoubleCommand();
    command.AddMergeCommand({{0, 0}, {1, 0}});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Get<game::ILevel>().Score(), expected);
    EXPECT_EQ(Value(1, 0), 7);
    EXPECT_EQ(NodeAt(1, 0)->P(), 7);
    EXPECT_EQ(_watch->Fault(), "");
    Restart();

    ASSERT_NO_FATAL_FAILURE(Start({.board = TwoFives(), .global = {{"PropDoubleNum", 1}}}));
    ASSERT_NO_FATAL_FAILURE(ClickChecked("GameUI/DoubleBtn"));
    Drag({{0, 0}, {1, 0}});  // within the turn: refused
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Get<game::ILevel>().Score(), 0);
    EXPECT_EQ(Value(0, 0), 6);
    Drag({{0, 0}, {1, 0}});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Get<game::ILevel>().Score(), expected);
    EXPECT_EQ(Value(1, 0), 7);
    EXPECT_EQ(NodeAt(1, 0)->P(), 7);
    EXPECT_EQ(_watch->Fault(), "");
}

// A confirmed reset turns every ball to its new value while play resumes at once: the board stays
// closed until the last ball shows its new value, and a drag in that time changes nothing.
TEST_F(BoardLockTest, TheResetTurnKeepsTheBoardClosedUntilEveryBallShowsItsNewValue) {
    for (int frameMs : {16, 8}) {
        SCOPED_TRACE(testing::Message() << frameMs << " ms a frame");
        ASSERT_NO_FATAL_FAILURE(Start({.board = TwoFives(), .level = {{"Score", 500}}, .frameMs = frameMs}));
        ASSERT_NO_FATAL_FAILURE(ClickChecked("GameUI/PauseBtn"));
        ASSERT_NO_FATAL_FAILURE(Play(400));
        ASSERT_NO_FATAL_FAILURE(ClickChecked("SettingUI/ResetBtn"));
        ASSERT_NO_FATAL_FAILURE(ClickChecked("ResetUI/ResetBtn"));
        std::vector<int> dealt = Values();
        ASSERT_NO_FATAL_FAILURE(Play(100));
        EXPECT_EQ(_watch->OpenInputs(), "") << "the board opened before the turn ended";
        std::optional<std::pair<eng::Int2, eng::Int2>> pair = EqualNeighbours(dealt);
        ASSERT_TRUE(pair) << "the dealt board holds no move";
        ASSERT_NO_FATAL_FAILURE(Drag({pair->first, pair->second}));
        ASSERT_NO_FATAL_FAILURE(Play(600));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Values(), dealt) << "a drag got through while the balls turned";
        EXPECT_EQ(Get<game::ILevel>().Score(), 0);
        EXPECT_EQ(_watch->OpenInputs(), "touch ShuffleBtn FilterBtn DoubleBtn MultipleBtn ");
        Restart();
    }
}

// A double granted while the game was paused runs when play resumes; after a reset that is while
// the balls still turn, and the double's own turn, which shares their busy flag, would be dropped:
// every label would stay a step behind its value.
TEST_F(BoardLockTest, ADoubleGrantedWhilePausedWaitsForTheResetTurn) {
    for (int frameMs : {16, 8}) {
        SCOPED_TRACE(testing::Message() << frameMs << " ms a frame");
        ASSERT_NO_FATAL_FAILURE(Start({.board = TwoFives(), .frameMs = frameMs}));
        ASSERT_NO_FATAL_FAILURE(ClickChecked("GameUI/PauseBtn"));
        ASSERT_NO_FATAL_FAILURE(Play(400));
        eng::EventBus::Main().Raise(game::events::EADEvent::Event,
                                    game::events::EADEvent{"DoubleProp", game::events::ADStatus::GIVEN});
        ASSERT_NO_FATAL_FAILURE(ClickChecked("SettingUI/ResetBtn"));
        ASSERT_NO_FATAL_FAILURE(ClickChecked("ResetUI/ResetBtn"));
        std::vector<int> raised = Values();
        for (int& v : raised) ++v;
        ASSERT_NO_FATAL_FAILURE(Play(1000));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Values(), raised);
        for (int i = 0; i < 25; ++i) EXPECT_EQ(NodeAt(i % 5, i / 5)->P(), raised[size_t(i)]) << "cell " << i;
        EXPECT_EQ(_watch->Fault(), "");
        Restart();
    }
}

// A prop can be granted at any moment: an advert's reward arrives when the advert says so, and a
// milestone of the reward card is claimed with a tap the board's lock does not cover. Granted
// while a merge still waits for its fall, it runs once the fall has filled the board again: on a
// board with holes a shuffle, filter or double would leave cells that a ball never reaches.
TEST_F(BoardLockTest, APropGrantedBetweenAMergeAndItsFallRunsOnTheRefilledBoard) {
    auto reward = [](const char* placement) {
        return [placement] {
            eng::EventBus::Main().Raise(game::events::EADEvent::Event,
                                        game::events::EADEvent{placement, game::events::ADStatus::GIVEN});
        };
    };
    auto sorted = [this] {
        std::vector<int> values = Values();
        for (int i = 1; i < 25; ++i)
            if (values[size_t(i % 5 + 5 * (4 - i / 5))] < values[size_t((i - 1) % 5 + 5 * (4 - (i - 1) / 5))]) return false;
        return true;
    };
    auto lowest = [this] {
        std::vector<int> values = Values();
        return *std::min_element(values.begin(), values.end());
    };
    struct Case {
        const char* what;
        std::function<void()> grant;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a shuffle", reward("ShuffleProp"), [&] { EXPECT_TRUE(sorted()) << "the shuffle was lost"; }},
        {"a filter", reward("FilterProp"),
         [&] {
             EXPECT_EQ(Get<game::ILevel>().MinValue(), 2);
             EXPECT_GE(lowest(), 2) << "the filter was lost";
         }},
        {"two filters at once",
         [&] {
             reward("FilterProp")();
             reward("FilterProp")();
         },
         [&] {
             EXPECT_EQ(Get<game::ILevel>().MinValue(), 3);
             EXPECT_GE(lowest(), 3) << "a filter was lost";
         }},
        // The double leaves no ball of the value the filter then looks for: the filter changes
        // nothing, and must still give the board back.
        {"a double and a filter at once",
         [&] {
             reward("DoubleProp")();
             reward("FilterProp")();
         },
         [&] { EXPECT_GE(lowest(), 2); }},
        {"a double", reward("DoubleProp"), [&] { EXPECT_GE(lowest(), 2) << "the double was lost"; }},
        {"a multiple", reward("MultipleProp"), [&] { EXPECT_EQ(Get<game::ILevel>().Multiple(), 2); }},
        {"a milestone's shuffle use",
         [] { eng::EventBus::Main().Raise(game::events::U2GGainProgress::Event, game::events::U2GGainProgress{1}); },
         [&] {
             EXPECT_EQ(Uses("PropShuffleNum"), 1);
             EXPECT_TRUE(Dump()["global"]["Progress1"].get<bool>());
         }},
    };
    for (int frameMs : {16, 8})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << frameMs << " ms a frame");
            ASSERT_NO_FATAL_FAILURE(Start({.board = TwoFives(), .level = {{"Level", 3}}, .frameMs = frameMs}));
            ASSERT_NO_FATAL_FAILURE(Drag({{0, 0}, {1, 0}}));
            for (int i = 0; i < 10 && !Get<game::IStage>().Busy(); ++i) Frame();
            ASSERT_TRUE(Get<game::IStage>().Busy()) << "the merge did not start";
            ASSERT_NO_FATAL_FAILURE(Play(3 * frameMs));
            c.grant();
            ASSERT_NO_FATAL_FAILURE(Play(1500));
            ASSERT_TRUE(WaitIdle());
            EXPECT_EQ(_watch->Fault(), "");
            EXPECT_GT(Get<game::ILevel>().Score(), 0) << "the merge was lost";
            c.check();
            Restart();
        }
}
