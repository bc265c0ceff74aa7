// The board's lock as the player meets it: through taps on the tool bar and drags over the balls,
// with the board's invariant looked at after every frame while the moves and props overlap.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BoardWatch.h"
#include "handler/ICommand.h"
#include "node/Node.h"
#include "progress/ILevel.h"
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
