/*
 * Pins the rules of a 5 by 5 board and the effects the stage plays on it. Each test boots the game
 * from a board written as text, then calls the stage, mostly through its matrix and node
 * interfaces, and lets time run where an effect needs it. A cell's record, with its value and
 * kind, is separate from the ball, a pooled scene object whose look and position can lag behind.
 * Many tests check which of the two changes at once and which later, so the times given to RunMs
 * matter as much as the calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "GameFixture.h"
#include "controller/ICamera.h"
#include "controller/ITouch.h"
#include "core/ConstGame.h"
#include "engine/scene/GameObject.h"
#include "node/INode.h"
#include "node/Node.h"
#include "progress/ILevel.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

using eng::Int2;
using game::ConstGame;
using game::ENodeState;
using game_test::Board;

namespace {

// No two neighbours, in any of the eight directions, hold the same value: every 2 × 2 block holds
// 1, 2, 3 and 4.
constexpr const char* DeadBoard =
    "1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 1";

// Boards are written top row first, so the last row is y = 0: ending a board with "1 2 1 2 2" puts
// the pair of 2s at (3, 0) and (4, 0).
class BoardTest : public game_test::GameFixture {
protected:
    // A board set in the options is overwritten by the parsed rows. Callers wrap this in
    // ASSERT_NO_FATAL_FAILURE because a fatal assertion in a helper returns only from that helper,
    // and the test would go on with a game that had not booted.
    void Start(const char* rows, game_test::BootOptions options = {}) {
        options.board = Board::Parse(rows);
        Boot(options);
    }
    // The stage is one object behind several interfaces. The cast is by reference, so a stage
    // lacking the interface throws std::bad_cast here instead of handing out a null pointer.
    game::IStageMatrix& Matrix() { return dynamic_cast<game::IStageMatrix&>(Get<game::IStage>()); }
    game::IStageNode& Nodes() { return dynamic_cast<game::IStageNode&>(Get<game::IStage>()); }
    // Empties a cell through the pool, as a merge does.
    void Empty(int x, int y) { Get<game::INode>().ReturnNode(x, y, NodeAt(x, y)); }
};

}  // namespace

// Centres lie at 0.9 + 1.8 × index, and a point belongs to a cell when it is at most 0.9 from the
// centre. (0.05, 0.05) truncates to cell (0, 0) but is about 1.2 from its centre, so it belongs to
// no cell.
TEST_F(BoardTest, PointsFindTheirCellOnlyInsideItsCircle) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    struct Case {
        eng::Vec2 point;
        Int2 cell;
    };
    // NaN makes ordered comparisons false, and converting it or 3e38 to int is undefined in C++,
    // so truncation alone cannot be relied on to reject such points.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0.9f, 0.9f}, {0, 0}},
        {{8.1f, 8.1f}, {4, 4}},
        {{1.8f, 0.9f}, {1, 0}},  // 0.9 from two centres: truncation picks column 1, the boundary counts
        {{0.05f, 0.05f}, ConstGame::ErrorCrood},  // a cell's corner
        {{-0.5f, 0.9f}, ConstGame::ErrorCrood},   // truncates to column 0, but outside its circle
        {{9.5f, 0.9f}, ConstGame::ErrorCrood},
        {{4.5f, 9.1f}, ConstGame::ErrorCrood},
        {ConstGame::ErrorPosition, ConstGame::ErrorCrood},
        {{nan, 0.9f}, ConstGame::ErrorCrood},
        {{3e38f, 3e38f}, ConstGame::ErrorCrood},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(Matrix().GetCrood(c.point), c.cell);
        EXPECT_EQ(Matrix().IsValidPosition(c.point), c.cell != ConstGame::ErrorCrood);
        // The choice keeps ErrorCrood from being used as a cell. A point without a cell reads as
        // 0, which is also the value of an emptied cell.
        EXPECT_EQ(Matrix().GetValue(c.point), c.cell == ConstGame::ErrorCrood ? 0 : Value(c.cell.x, c.cell.y));
    }
}

TEST_F(BoardTest, CellsPositionsAndIndexesAgree) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    auto& m = Matrix();
    // Indexes run along the rows as x + 5 * y, so 7 is 2 + 5 * 1, the cell (2, 1).
    EXPECT_EQ(m.GetCrood(7), (Int2{2, 1}));
    EXPECT_EQ(m.GetMatrixIdx(Int2{4, 4}), 24);
    EXPECT_EQ(m.GetMatrixIdx(2, 1), 7);
    EXPECT_EQ(m.GetPosition(Int2{0, 0}), (eng::Vec3{0.9f, 0.9f, 10}));
    for (int i = 0; i < 25; ++i) {
        Int2 c = m.GetCrood(i);
        EXPECT_EQ(m.GetMatrixIdx(c), i);
        EXPECT_EQ(m.GetCrood(m.GetPosition(c).XY()), c);
        EXPECT_EQ(m.GetCrood(NodeAt(c.x, c.y)), c);
        EXPECT_EQ(m.GetPosition(NodeAt(c.x, c.y)), m.GetPosition(c));
    }
    // Coordinates are valid from 0 to 4. Beyond that these lookups answer with 0, null or mid grey
    // instead of failing.
    EXPECT_FALSE(m.IsValidCrood(5, 0));
    EXPECT_FALSE(m.IsValidCrood(Int2{0, -1}));
    EXPECT_EQ(m.GetValue(Int2{5, 5}), 0);
    EXPECT_EQ(Nodes().GetNode(Int2{-1, 2}), nullptr);
    EXPECT_EQ(Nodes().GetColor(Int2{-1, 2}), (eng::Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(BoardTest, TheLinkRule) {
    ASSERT_NO_FATAL_FAILURE(Start("3 3 4 . 5 / 3 4 6* 2 5 / 3 1 3 2c 2 / 1 5 5 4 3 / 2 3 1 4 1"));
    // The cell written as a dot is emptied through the pool too, so the empty-cell cases below
    // meet a cell without a ball.
    Empty(3, 4);
    struct Case {
        Int2 a, b;
        bool links;
        const char* why;
    };
    // Neighbours link when their values are equal or when one is a reward ball: the 6* at (2, 3)
    // links with the 4 at (1, 3), in either order. The corner kind has no such privilege, so the
    // 2c at (3, 2) takes the 2 on its right but not the 3 on its left.
    const Case cases[] = {
        {{0, 4}, {1, 4}, true, "equal, side by side"},
        {{0, 4}, {0, 3}, true, "equal, one above the other"},
        {{1, 4}, {0, 3}, true, "equal diagonal"},
        {{0, 4}, {0, 2}, false, "equal, two apart"},
        {{0, 4}, {0, 4}, false, "a cell with itself"},
        {{1, 4}, {2, 4}, false, "3 and 4"},
        {{2, 3}, {1, 3}, true, "reward ball first"},
        {{1, 3}, {2, 3}, true, "reward ball second"},
        {{2, 3}, {3, 2}, true, "reward ball and a corner kind"},
        {{2, 4}, {3, 4}, false, "an empty cell"},
        {{3, 4}, {2, 4}, false, "from an empty cell"},
        {{3, 2}, {4, 2}, true, "a corner kind links by equal value"},
        {{3, 2}, {2, 2}, false, "and only by equal value"},
        {{4, 4}, {5, 4}, false, "off the board"},
    };
    for (const Case& c : cases) EXPECT_EQ(Matrix().CanConnect(c.a, c.b), c.links) << c.why;
}

// The suffix c loads as kind 1 and * as kind 2. Both kinds survive loading, but only the reward
// kind switches on the PPBall child.
TEST_F(BoardTest, AStoredCornerKindLoadsWithoutTheOverlay) {
    ASSERT_NO_FATAL_FAILURE(Start("1 2 1 2 1 / 3 4 3 4 3 / 1 2c 1 2* 1 / 3 4 3 4 3 / 1 2 1 2 1"));
    game::Node* corner = NodeAt(1, 2);
    game::Node* reward = NodeAt(3, 2);
    EXPECT_EQ(corner->NodeState(), ENodeState::EPPCorner);
    EXPECT_FALSE(corner->gameObject().FindChild("PPBall")->ActiveSelf());
    EXPECT_TRUE(reward->gameObject().FindChild("PPBall")->ActiveSelf());
    EXPECT_EQ(Kinds()[1 + 5 * 2], 1);
}

TEST_F(BoardTest, TheHintGroupOfTheOnlyPair) {
    // As the dead board, but (4, 0) equals (3, 0).
    ASSERT_NO_FATAL_FAILURE(Start("1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 2"));
    auto group = Matrix().GetHitCrood();
    ASSERT_TRUE(group.has_value());
    ASSERT_EQ(group->size(), 2u);
    EXPECT_EQ((*group)[0], (Int2{4, 0}));  // the start cell joins only when its neighbour links back
    EXPECT_EQ((*group)[1], (Int2{3, 0}));
}

TEST_F(BoardTest, TheHintGroupGrowsDepthFirstThroughEveryLink) {
    ASSERT_NO_FATAL_FAILURE(Start("1 2 1 2 1 / 3 4 3 4 3 / 1 2 5 5 1 / 3 4 5 4 3 / 1 2 1 2 1"));
    auto group = Matrix().GetHitCrood();
    ASSERT_TRUE(group.has_value());
    // From (2, 1): up to (2, 2), on to its right (3, 2), which links back to (2, 1) diagonally.
    const Int2 expected[] = {{2, 2}, {2, 1}, {3, 2}};
    // The three 5s all touch one another, so several visiting orders would find the same set;
    // comparing by index fixes the order as well. The size is asserted first because the loop
    // reads three entries.
    ASSERT_EQ(group->size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*group)[i], expected[i]);
}

TEST_F(BoardTest, ADeadBoardHasNoHintAndTheRefillCopiesANeighbour) {
    ASSERT_NO_FATAL_FAILURE(Start("1 2 1 2 1 / 3 4 9 4 3 / 1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 1"));
    auto& m = Matrix();
    EXPECT_FALSE(m.GetHitCrood().has_value());
    struct Case {
        Int2 cell;
        int copies;
        const char* from;
    };
    // Passing true asks for a copy of the cell above or below, which gives the refilled cell a
    // partner. For (2, 2) the 9 above is past the refill range and the 3 below is taken; the 2s to
    // its left and right are not used.
    const Case cases[] = {
        {{2, 2}, 3, "up is 9, past the range: down"},
        {{0, 0}, 3, "up"},
        {{4, 4}, 3, "down"},
        {{0, 4}, 3, "down"},
        {{3, 2}, 4, "up"},
    };
    for (const Case& c : cases) EXPECT_EQ(m.RandomValue(c.cell.x, c.cell.y, true), c.copies) << c.from;
}

TEST_F(BoardTest, ARefillWithoutAQualifyingNeighbourDrawsFromTheRange) {
    ASSERT_NO_FATAL_FAILURE(
        Start("9 9 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9",
              {.board = std::nullopt, .level = {{"MinValue", 2}, {"MaxValue", 4}}}));
    // Each neighbour is 9, above the MaxValue of 4, so there is nothing to copy. With an even draw
    // from three values, 300 tries miss one of them with negligible probability.
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        int v = Matrix().RandomValue(2, 2, true);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));  // both ends included
}

TEST_F(BoardTest, ARefillWithMovesLeftDrawsFromTheRange) {
    ASSERT_NO_FATAL_FAILURE(Start("1 1 1 1 1 / 1 1 1 1 1 / 1 1 1 1 1 / 1 1 1 1 1 / 1 1 1 1 1"));
    std::set<int> seen;
    // The neighbours are all 1, so copying would leave only 1 in the set. The full range shows
    // that false makes the refill draw freely.
    for (int i = 0; i < 300; ++i) seen.insert(Matrix().RandomValue(0, 0, false));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(BoardTest, TheLowestAndHighestValueHaveTheirFloors) {
    ASSERT_NO_FATAL_FAILURE(Start("5 6 7 8 9 / 5 6 7 8 9 / 5 6 7 8 9 / 5 6 7 8 9 / 5 6 7 8 11"));
    // The smallest ball is 5, yet the lowest value is still 1. The highest is 11 because the board
    // exceeds the floor of 6.
    EXPECT_EQ(Matrix().GetMinValue(), 1);
    EXPECT_EQ(Matrix().GetMaxValue(), 11);
    // Matches come in ascending y. (4, 0) is missing because the last row ends in 11.
    EXPECT_EQ(Matrix().GetCroodsByValue(9), (std::vector<Int2>{{4, 1}, {4, 2}, {4, 3}, {4, 4}}));
    EXPECT_TRUE(Matrix().GetCroodsByValue(10).empty());
}

TEST_F(BoardTest, AMaxBelowSixIsSix) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    EXPECT_EQ(Matrix().GetMaxValue(), 6);
    EXPECT_EQ(Matrix().GetMinValue(), 1);
}

TEST_F(BoardTest, SetAllValuesRaisesTheRecordsAndLeavesTheBalls) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    // The argument is added to each record, so 1 becomes 2 and 4 becomes 5. The balls stay as they
    // were until DoubleNode brings them into line.
    Matrix().SetAllValues(1);
    EXPECT_EQ(Value(0, 0), 2);
    EXPECT_EQ(Value(1, 1), 5);
    EXPECT_EQ(NodeAt(0, 0)->P(), 1);
}

TEST_F(BoardTest, SaveWritesTheRecordsToTheLevel) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    Get<game::INode>().SetValue(2, 3, 7, ENodeState::EPPBall);
    Matrix().SaveMatrix();
    std::vector<int> states;
    std::vector<int> values = Get<game::ILevel>().GetData(states);
    EXPECT_EQ(values, Values());
    // Cell (2, 3) is index 17, and the reward kind is stored as 2.
    EXPECT_EQ(values[2 + 5 * 3], 7);
    EXPECT_EQ(states[2 + 5 * 3], 2);
}

TEST_F(BoardTest, MergeNodeGivesTheLandingBallItsValueAndNeverARewardKind) {
    ASSERT_NO_FATAL_FAILURE(Start("1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 3*"));
    // The fourth argument is the wait before the value changes, the fifth the length of the effect
    // after it. At 100 ms the cell still holds 3, at 148 ms it holds 5, and at 268 ms, past 120 +
    // 120, the task is done. The old ball's reward kind goes when the new value comes.
    eng::Task<> merge = Nodes().MergeNode(5, {4, 0}, eng::Vec3::One(), 120, 120);
    RunMs(100);
    EXPECT_EQ(Value(4, 0), 3);  // still waiting out the delay
    RunMs(48);
    EXPECT_EQ(Value(4, 0), 5);
    EXPECT_EQ(Kinds()[4], 0);
    EXPECT_EQ(NodeAt(4, 0)->NodeState(), ENodeState::ENormal);
    EXPECT_FALSE(NodeAt(4, 0)->gameObject().FindChild("PPBall")->ActiveSelf());
    EXPECT_FALSE(merge.Done());
    RunMs(120);
    EXPECT_TRUE(merge.Done());
}

TEST_F(BoardTest, MergeNodeOnAnEmptyCellStillCompletesAfterItsDelay) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    Empty(1, 1);
    // Without a ball the 500 ms effect is skipped and the task ends after the 120 ms delay alone,
    // which is why 150 ms is enough.
    eng::Task<> merge = Nodes().MergeNode(5, {1, 1}, eng::Vec3::One(), 120, 500);
    RunMs(150);
    EXPECT_TRUE(merge.Done());
    EXPECT_EQ(Value(1, 1), 0);
}

TEST_F(BoardTest, AChainBallReadsEmptyAtOnceAndLeavesAfterItsFlight) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    game::Node* ball = NodeAt(0, 0);
    // The value drops to 0 before the flight begins, while the record keeps the ball until the 120
    // ms are over and the ball leaves the board.
    Nodes().MergeReturnNode({0, 0}, Matrix().GetPosition(Int2{1, 1}), eng::Vec3::One(), 120);
    EXPECT_EQ(Value(0, 0), 0);
    EXPECT_EQ(NodeAt(0, 0), ball);  // the record still names it
    RunMs(150);
    EXPECT_EQ(NodeAt(0, 0), nullptr);
    EXPECT_FALSE(ball->gameObject().ActiveSelf());
    EXPECT_EQ(Get<game::INode>().GetNodeData(0, 0), game::NodeData());
}

TEST_F(BoardTest, AFilteredBallShrinksAwayAndLeaves) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    game::Node* ball = NodeAt(2, 2);
    Nodes().FilterReturnNode({2, 2}, {0, 0, 0}, 330);
    EXPECT_EQ(Value(2, 2), 0);
    // The scale is sampled at 200 ms, inside the 330 ms shrink; by 400 ms the ball has left its
    // cell and is inactive.
    RunMs(200);
    EXPECT_LT(ball->transform().LocalScale().x, 0.6f);
    RunMs(200);
    EXPECT_EQ(NodeAt(2, 2), nullptr);
    EXPECT_FALSE(ball->gameObject().ActiveSelf());
}

TEST_F(BoardTest, FallMoveTakesTheRecordAlongAndLandsInTheNewCell) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    Empty(0, 0);
    game::Node* ball = NodeAt(0, 1);
    // The record moves before the animation: (0, 0) has the ball and its 3 at once, and (0, 1)
    // already reads empty. Only the ball's position on screen needs the 444 ms.
    Nodes().FallMoveNode(0, 1, 0, 0, 444);
    EXPECT_EQ(NodeAt(0, 0), ball);
    EXPECT_EQ(Value(0, 0), 3);
    EXPECT_EQ(Value(0, 1), 0);
    EXPECT_EQ(ball->Y, 0);
    RunMs(460);
    EXPECT_EQ(ball->transform().Position(), Matrix().GetPosition(Int2{0, 0}));
    Nodes().FallMoveNode(0, 1, 0, 0, 444);  // nothing left up there: nothing happens
    EXPECT_EQ(NodeAt(0, 0), ball);
}

TEST_F(BoardTest, FallRentBringsANewBallOfTheChosenKind) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    Empty(3, 4);
    // The new ball stands in its cell from the start, so its position can be checked before any
    // time has passed.
    Nodes().FallRentNode(ENodeState::EPPBall, 4, 3, 4, {0.2f, 0.2f, 0.2f}, 120);
    game::Node* ball = NodeAt(3, 4);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->P(), 4);
    EXPECT_EQ(ball->NodeState(), ENodeState::EPPBall);
    EXPECT_EQ(Kinds()[3 + 5 * 4], 2);
    EXPECT_EQ(ball->transform().Position(), Matrix().GetPosition(Int2{3, 4}));
    RunMs(150);
    // A reward ball links without an equal value, so it ends the dead board and the Hit bit may be
    // set while time runs. The mask ignores that bit alone; the others must have cleared.
    EXPECT_EQ(ball->State() & ~game::NState::Hit, game::NState::None);  // a reward ball may be the hint
}

TEST_F(BoardTest, ShuffleMovesBallsFirstAndTheRecordsAfter) {
    ASSERT_NO_FATAL_FAILURE(Start("1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 5*"));
    game::Node* a = NodeAt(4, 0);
    game::Node* b = NodeAt(0, 4);
    // Two opposite moves make a swap. If the first rewrote the record of (0, 4), the second could
    // no longer find its own ball there, so both leave the records alone until ShuffleNode updates
    // them together.
    Nodes().ShuffleMoveNode(4, 0, 0, 4, 330, 120);
    Nodes().ShuffleMoveNode(0, 4, 4, 0, 330, 120);
    EXPECT_EQ(NodeAt(4, 0), a);  // the records wait for ShuffleNode
    // The two times add up to 450 ms, so both balls have arrived by 460.
    RunMs(460);
    EXPECT_EQ(a->transform().Position(), Matrix().GetPosition(Int2{0, 4}));
    Nodes().ShuffleNode();
    EXPECT_EQ(NodeAt(0, 4), a);
    EXPECT_EQ(NodeAt(4, 0), b);
    EXPECT_EQ(Value(0, 4), 5);
    EXPECT_EQ(Kinds()[0 + 5 * 4], 2);
    EXPECT_EQ(Kinds()[4], 0);
}

TEST_F(BoardTest, DoubleTurnsEveryBallAndSkipsAnEmptyCell) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    Empty(1, 0);
    // The records must go up first, since DoubleNode then brings each ball to its record. The
    // emptied cell goes from 0 to 1 as well, and the loop below passes over it because it has no
    // ball.
    Matrix().SetAllValues(1);
    Nodes().DoubleNode(1, {0, 90, 0}, 330);
    RunMs(350);
    for (int i = 0; i < 25; ++i)
        if (game::Node* n = NodeAt(i % 5, i / 5)) {
            EXPECT_EQ(n->P(), Value(i % 5, i / 5));
        }
    EXPECT_EQ(Value(1, 0), 1);  // the empty cell's record counted up as well
}

TEST_F(BoardTest, HitAndUnHitOnlyWhereThereIsABall) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    Empty(0, 0);
    // (0, 0) has no ball, so this call and its matching UnHitNode must do nothing.
    Nodes().HitNode({0, 0}, {0.1f, 0.1f, 0.1f}, 500);
    Nodes().HitNode({1, 0}, {0.1f, 0.1f, 0.1f}, 500);
    EXPECT_EQ(NodeAt(1, 0)->State(), game::NState::Hit);
    Nodes().UnHitNode({1, 0});
    Nodes().UnHitNode({0, 0});
    EXPECT_EQ(NodeAt(1, 0)->State(), game::NState::None);
}

TEST_F(BoardTest, LockStopsTouchInputAndUnlockOpensIt) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    // The lock is set on the stage but read from the touch service, which shows that the stage
    // passes it on.
    Get<game::IStage>().Lock();
    EXPECT_TRUE(Get<game::ITouch>().IsLocked());
    Get<game::IStage>().Unlock();
    EXPECT_FALSE(Get<game::ITouch>().IsLocked());
}

TEST_F(BoardTest, EveryCellsScreenPointLeadsBackToTheCell) {
    ASSERT_NO_FATAL_FAILURE(Start(DeadBoard));
    for (int i = 0; i < 25; ++i) {
        eng::Vec2 pixel = CellPixel(i % 5, i / 5);
        // CellPixel and the game camera must agree for the round trip to end in the same cell.
        // Only x and y of the world point are used.
        eng::Vec3 world = Get<game::ICamera>().GameScreenToWorldPoint({pixel.x, pixel.y, 0});
        EXPECT_EQ(Matrix().GetCrood(world.XY()), (Int2{i % 5, i / 5}));
    }
}

TEST_F(BoardTest, ResetReplaysTheNewBoardOntoTheBalls) {
    ASSERT_NO_FATAL_FAILURE(Start("1 2 1 2 1 / 3 4 3 4 3 / 1 2 9* 2 1 / 3 4 3 4 3 / 1 2 1 2 1"));
    game::Node* reward = NodeAt(2, 2);
    // The level needs its new data before the stage resets, because the stage takes its board from
    // there. The records match at once; the balls, still the same objects, catch up within the 400
    // ms below.
    Get<game::ILevel>().ResetDate();
    Get<game::IStage>().Reset();
    std::vector<int> states;
    std::vector<int> fresh = Get<game::ILevel>().GetData(states);
    EXPECT_EQ(Values(), fresh);
    EXPECT_EQ(NodeAt(2, 2), reward);  // no ball was rented or returned
    EXPECT_EQ(reward->NodeState(), ENodeState::ENormal);
    RunMs(400);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(NodeAt(i % 5, i / 5)->P(), fresh[size_t(i)]);
}
