/*
 * Drives the booted board with pointer input and checks how a chain of balls grows, shrinks and
 * ends. A press on a ball starts the chain, each move may link or drop a ball, and the release
 * merges two or more or merely unselects one. The tests read the chain, its lines, the merge
 * preview, the sounds and the ball scales, and some pause the game halfway through a drag. Input
 * is sampled in one frame and handled in the next, so a Frame call follows the last move before
 * anything is checked.
 */
#include <gtest/gtest.h>

#include "PipelineKit.h"
#include "core/ConstGame.h"
#include "engine/input/Input.h"
#include "node/INode.h"

using game_test::Board;
using game_test::PipelineTest;

namespace {

// Cells (0, 0) to (4, 0) are the bottom row; the board text lists the top row first.
const char* const Mixed =
    "6 5 6 5 6 /"
    "2 1 2 1 2 /"
    "5 6 5 6 5 /"
    "1 3 1 2 1 /"
    "3 4 3 2 2";

class TouchConnectTest : public PipelineTest {};

}  // namespace

TEST_F(TouchConnectTest, TheLinkRuleDecidesWhoJoinsTheChain) {
    struct Case {
        const char* name;
        const char* board;
        eng::Int2 from, to;
        bool links;
        // A negative x means that no cell is emptied.
        eng::Int2 emptied{-1, -1};  // a cell whose ball went back to the pool, as after a merge
    };
    // On Mixed, (0, 0), (1, 1) and (2, 0) hold 3, (1, 0) holds 4, and (3, 0) and (4, 0) hold 2. An
    // asterisk in the board text marks a reward ball.
    const Case cases[] = {
        {"equal diagonal", Mixed, {0, 0}, {1, 1}, true},
        {"equal beside", Mixed, {3, 0}, {4, 0}, true},
        {"equal two apart", Mixed, {0, 0}, {2, 0}, false},
        {"higher neighbour", Mixed, {0, 0}, {1, 0}, false},
        {"from a reward ball", "6 5 6 5 6 / 2 1 2 1 2 / 5 6 5 6 5 / 1 3 1 2 1 / 3* 4 3 2 2", {0, 0}, {1, 0}, true},
        {"onto a reward ball", "6 5 6 5 6 / 2 1 2 1 2 / 5 6 5 6 5 / 1 3 1 2 1 / 3 4* 3 2 2", {0, 0}, {1, 0}, true},
        // A reward ball links with any neighbour, so only the emptiness test keeps it off the cell.
        {"from a reward ball onto an empty cell", "6 5 6 5 6 / 2 1 2 1 2 / 5 6 5 6 5 / 1 3 1 2 1 / 1* 1 3 2 2",
         {0, 0}, {1, 0}, false, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boot({.board = Board::Parse(c.board)});
        if (c.emptied.x >= 0) {
            auto& pool = Get<game::INode>();
            pool.ReturnNode(c.emptied.x, c.emptied.y, pool.GetNode(c.emptied));
            ASSERT_EQ(pool.GetNode(c.emptied), nullptr);
        }
        Press(c.from.x, c.from.y);
        MoveTo(c.to.x, c.to.y);
        Frame();
        if (c.links) {
            EXPECT_EQ(Chain(), Cells({c.from, c.to}));
            // One line joins each two successive balls, so a chain of n balls has n - 1 lines.
            EXPECT_EQ(Lines(), 1);
        } else {
            EXPECT_EQ(Chain(), Cells({c.from}));
            EXPECT_EQ(Lines(), 0);
        }
        Release();
        Shutdown();
    }
}

TEST_F(TouchConnectTest, APressBetweenBallsStartsNoChainAndDraggingOnLinksNothing) {
    Boot({.board = Board::Parse(Mixed)});
    eng::Vec2 a = CellPixel(0, 0), b = CellPixel(1, 1);
    Press({(a.x + b.x) / 2, (a.y + b.y) / 2});  // the corner shared by four cells
    // (0, 0) and (1, 1) both hold 3 and would link after a press on either, so an empty chain here
    // shows that only a press can start one.
    MoveTo(0, 0);
    MoveTo(1, 1);
    MoveTo(2, 2);
    Frame();
    EXPECT_EQ(Chain(), eng::Json::array());
    EXPECT_EQ(Lines(), 0);
    Release();
    Frame();
    EXPECT_EQ(Lines(), 0);
    EXPECT_TRUE(Dump()["preview"].is_null());
    EXPECT_EQ(Values(), Board::Parse(Mixed).values) << "nothing merged";
}

TEST_F(TouchConnectTest, ATapSelectsOneBallWithTheFirstMergeSoundAndTheReleaseOnlyUnselects) {
    Boot({.board = Board::Parse(Mixed)});
    Press(2, 1);
    Frame();
    // The pointer can be kept past the release because a lone ball never merges and stays in its
    // cell.
    game::Node* ball = NodeAt(2, 1);
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(Audio().IsPlaying("game_merge1"));
    EXPECT_EQ(Chain(), Cells({{2, 1}}));
    RunMs(330);
    EXPECT_NEAR(ball->transform().LocalScale().x, 1.12f, 1e-3) << "the first ball grows over 330 ms";
    Release();
    RunMs(260);
    EXPECT_NEAR(ball->transform().LocalScale().x, 1.f, 1e-3);
    EXPECT_EQ(Chain(), eng::Json::array());
    EXPECT_EQ(Values(), Board::Parse(Mixed).values);
    EXPECT_FALSE(Locked());
}

// All four balls touch one another and hold the same value, so the link rule alone would allow
// every move here. What decides is the place of the touched ball in the chain.
TEST_F(TouchConnectTest, SteppingBackDropsOnlyTheLastBall) {
    // A ring of four 1s: (0, 0) (1, 0) (1, 1) (0, 1).
    Boot({.board = Board::Parse("6 5 6 5 6 / 2 4 2 3 2 / 5 6 5 6 5 / 1 1 3 2 3 / 1 1 4 3 4")});
    Press(0, 0);
    MoveTo(1, 0);
    MoveTo(1, 1);
    MoveTo(0, 1);
    Frame();
    ASSERT_EQ(Chain(), Cells({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    ASSERT_EQ(Lines(), 3);

    MoveTo(1, 0);  // an earlier ball, not the one before the last: nothing
    Frame();
    EXPECT_EQ(Chain(), Cells({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(Lines(), 3);

    MoveTo(1, 1);  // the ball before the last: the last one leaves
    Frame();
    EXPECT_EQ(Chain(), Cells({{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_EQ(Lines(), 2);
    RunMs(260);
    EXPECT_NEAR(NodeAt(0, 1)->transform().LocalScale().x, 1.f, 1e-3) << "unselected";
    EXPECT_EQ(Dump()["preview"], 2) << "three 1s would make a 2";
    Release();
}

TEST_F(TouchConnectTest, LinkSoundsRiseFromTheSecondBallAndStopAtTheEighth) {
    Boot({.board = Board::Parse("1 1 1 1 1 / 1 1 1 1 1 / 3 4 3 4 3 / 5 6 5 6 5 / 2 3 2 3 2")});
    // The path runs right along the top row, drops one row and comes back left, so each step goes
    // to a touching 1.
    const eng::Int2 path[] = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {0, 3}};
    Press(path[0].x, path[0].y);
    Frame();
    EXPECT_FALSE(Audio().IsPlaying("game_connect1"));
    for (int i = 1; i < 10; ++i) {
        MoveTo(path[i].x, path[i].y);
        Frame();
        // Ball 2 plays sound 2, ball 8 plays sound 8, and balls 9 and 10 stay at 8. Sound 1 is
        // never used, since the first ball has the merge sound instead.
        std::string expected = "game_connect" + std::to_string(std::min(i + 1, 8));
        EXPECT_TRUE(Audio().IsPlaying(expected)) << "ball " << i + 1;
        EXPECT_FALSE(Audio().IsPlaying("game_connect1"));
    }
    EXPECT_EQ(Lines(), 9);
    EXPECT_EQ(Dump()["preview"], 4) << "ten 1s merge three steps up";
    Release();
}

TEST_F(TouchConnectTest, ReleasingAChainOfTwoMergesIntoTheLastCellAndClearsTheLines) {
    Boot({.board = Board::Parse(Mixed)});
    Drag({{4, 0}, {3, 0}});
    Frame();
    // The lines and the preview vanish one frame after the drag, before the merge and the fall are
    // over; the cell values need WaitIdle first.
    EXPECT_EQ(Lines(), 0);
    EXPECT_TRUE(Dump()["preview"].is_null());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Value(3, 0), 3) << "two 2s make a 3 where the finger lifted";
    EXPECT_EQ(Value(4, 0), 1) << "the 1 above fell in";
}

TEST_F(TouchConnectTest, AGameEndMidDragRunsTheRestAfterTheNextStart) {
    Boot({.board = Board::Parse(Mixed)});
    Press(3, 0);
    MoveTo(4, 0);  // sampled in this frame, handled in the next
    // Raised between the frame that queued the move and the one that would handle it, which leaves
    // exactly one command waiting.
    eng::EventBus::Main().Raise(game::events::GameEnd::Event);
    Frames(10);
    EXPECT_EQ(Chain(), Cells({{3, 0}})) << "the move waits in the queue";
    EXPECT_EQ(Dump()["queued"].get<int>(), 1);
    EXPECT_FALSE(Dump()["running"].get<bool>());
    eng::EventBus::Main().Raise(game::events::GameStart::Event);
    Frame();
    EXPECT_EQ(Chain(), Cells({{3, 0}, {4, 0}}));
    Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Value(4, 0), 3);
}

TEST_F(TouchConnectTest, APressAfterAReleaseLostDuringAPauseStartsAFreshChain) {
    Boot({.board = Board::Parse(Mixed)});
    Press(3, 0);
    MoveTo(4, 0);
    Frame();
    ASSERT_EQ(Chain(), Cells({{3, 0}, {4, 0}}));
    eng::EventBus::Main().Raise(game::events::GameEnd::Event);
    // Unlike the queued move in the test above, this release is not replayed after the start, so
    // the old chain is still open when the next press arrives.
    Release();  // the finger lifts while the game is paused: the board never hears of it
    Frames(5);
    eng::EventBus::Main().Raise(game::events::GameStart::Event);
    Frame();
    Press(0, 0);
    MoveTo(1, 1);
    Frame();
    EXPECT_EQ(Chain(), Cells({{0, 0}, {1, 1}})) << "not tacked onto the old chain";
    EXPECT_EQ(Lines(), 1);
    Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Value(1, 1), 4) << "the two 3s merged";
    // The old pair of 2s would have left a 3 in one of these cells had it merged with the new
    // chain or on its own.
    EXPECT_EQ(Value(3, 0), 2);
    EXPECT_EQ(Value(4, 0), 2) << "the abandoned chain's balls are untouched";
    EXPECT_NEAR(NodeAt(3, 0)->transform().LocalScale().x, 1.f, 1e-3) << "and unselected";
}
