#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "PipelineKit.h"

using game_test::Board;
using game_test::PipelineTest;

namespace {

class MergeFallTest : public PipelineTest {
protected:
    // Raises the prop request as the tool bar's button does, with one free use granted.
    void FreeFilter() { eng::EventBus::Main().Raise(game::events::U2GFilterProp::Event); }
    int RewardBalls() {
        std::vector<int> kinds = Kinds();
        return int(std::count(kinds.begin(), kinds.end(), 2));
    }
};

// Two rows of 5s under three rows without a pair.
const char* const Fives = "1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 1 / 5 5 5 5 5 / 5 5 5 5 5";

}  // namespace

TEST_F(MergeFallTest, TheMergedValueGrowsWithTheChainAndLandsWhereTheFingerLifted) {
    struct Case {
        std::initializer_list<eng::Int2> chain;
        eng::Int2 landed;  // where the merged ball is once the fall is over
        int value;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}}, {1, 0}, 6},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {3, 0}, 7},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {3, 1}, {2, 1}}, {2, 0}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain.size());
        Boot({.board = Board::Parse(Fives)});
        Drag(c.chain);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Value(c.landed.x, c.landed.y), c.value);
        std::vector<int> values = Values();
        EXPECT_EQ(std::count(values.begin(), values.end(), 0), 0) << "refilled";
        EXPECT_EQ(SavedValues(), values) << "the fall saved the whole board";
        Shutdown();
    }
}

TEST_F(MergeFallTest, TheScoreIsTwiceTheChainsSumTimesTheMultiple) {
    for (int multiple : {1, 3}) {
        SCOPED_TRACE(multiple);
        Boot({.board = Quiet({{0, 0, 2}, {1, 0, 2}, {2, 0, 2}}), .level = {{"Multiple", multiple}, {"Score", 100}}});
        Drag({{0, 0}, {1, 0}, {2, 0}});
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Level().Score(), 100 + 24.0 * multiple) << "2 x (4 + 4 + 4)";
        Shutdown();
    }
}

TEST_F(MergeFallTest, AChainEndingOnARewardBallMergesWithItsValueIntoANormalBall) {
    Boot({.board = Quiet({{0, 0, 3}, {1, 0, 4, 2}})});
    Drag({{0, 0}, {1, 0}});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Value(1, 0), 5) << "the reward ball's 4, one step up";
    EXPECT_EQ(Kinds()[1], 0);
    EXPECT_EQ(SavedKinds()[1], 0);
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"LevelPP"}) << "the post step knew of the reward ball";
}

TEST_F(MergeFallTest, BallsFallDownTheirColumnAndTheDueRewardBallTakesTheLowestEmptyCell) {
    // Only the three 1s at (0, 0), (0, 1) and (1, 0) go; the counter already says a reward is due.
    Board start = Board::Parse(
        "6 5 6 5 6 /"
        "2 4 2 3 2 /"
        "5 6 5 6 5 /"
        "1 3 4 2 3 /"
        "1 1 4 3 4");
    Boot({.board = start, .global = {{"PropFilterNum", 1}, {"NonePPStep", 4}}});
    FreeFilter();
    ASSERT_TRUE(WaitIdle());
    auto at = [&](int x, int y) { return start.values[size_t(x + 5 * y)]; };
    for (int y = 0; y < 3; ++y) EXPECT_EQ(Value(0, y), at(0, y + 2)) << "column 0 drops by two, row " << y;
    for (int y = 0; y < 4; ++y) EXPECT_EQ(Value(1, y), at(1, y + 1)) << "column 1 drops by one, row " << y;
    for (int x = 2; x < 5; ++x)
        for (int y = 0; y < 5; ++y) EXPECT_EQ(Value(x, y), at(x, y)) << x << "," << y;
    std::vector<int> kinds = Kinds();
    EXPECT_EQ(kinds[0 + 5 * 3], 2) << "the reward ball is at (0, 3)";
    EXPECT_EQ(RewardBalls(), 1) << "one per refill";
    for (eng::Int2 c : {eng::Int2{0, 3}, {0, 4}, {1, 4}}) {
        EXPECT_GE(Value(c.x, c.y), 2) << "dealt from the raised range";
        EXPECT_LE(Value(c.x, c.y), 7);
    }
    EXPECT_EQ(NonePPStep(), 0);
    EXPECT_EQ(SavedKinds(), kinds);
}

TEST_F(MergeFallTest, WithNoMoveLeftTheNewBallCopiesAnInRangeNeighbour) {
    // The two 5s in the top row are the only pair; after they merge into a 6 nothing links, so
    // the new ball in (3, 4) copies its first neighbour in range: the 4 below it.
    for (int counter : {0, 3}) {
        SCOPED_TRACE(counter);
        Boot({.board = Quiet({{3, 4, 5}, {4, 4, 5}}), .global = {{"NonePPStep", counter}}});
        Drag({{3, 4}, {4, 4}});
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Value(4, 4), 6);
        EXPECT_EQ(Value(3, 4), 4);
        // A move with no pop-up counts; the fourth in a row brings the reward ball.
        EXPECT_EQ(Kinds()[3 + 5 * 4], counter == 3 ? 2 : 0);
        EXPECT_EQ(NonePPStep(), counter == 3 ? 0 : counter + 1);
        Shutdown();
    }
}

TEST_F(MergeFallTest, WhileAMoveExistsNewBallsAreDealtFromTheLevelsRange) {
    Boot({.board = Board::Parse(Fives), .level = {{"MinValue", 3}, {"MaxValue", 4}}});
    Drag({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {3, 1}, {2, 1}});
    ASSERT_TRUE(WaitIdle());
    // One new ball on top of every column, two on the columns that lost two.
    for (eng::Int2 c : {eng::Int2{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {3, 3}, {4, 3}}) {
        EXPECT_GE(Value(c.x, c.y), 3) << c.x << "," << c.y;
        EXPECT_LE(Value(c.x, c.y), 4) << c.x << "," << c.y;
    }
}

TEST_F(MergeFallTest, FourMovesInARowWithoutAPopUpBringExactlyOneRewardBall) {
    Boot({.board = {}, .global = {{"NonePPStep", 0}}});
    for (int move = 1; move <= 4; ++move) {
        // A pair of equal small normal balls: no best, no big number, no combo, no reward ball.
        std::optional<std::pair<eng::Int2, eng::Int2>> pair;
        for (int i = 0; i < 25 && !pair; ++i)
            for (eng::Int2 d : {eng::Int2{1, 0}, {0, 1}, {1, 1}, {-1, 1}}) {
                eng::Int2 a{i % 5, i / 5}, b{a.x + d.x, a.y + d.y};
                if (b.x < 0 || b.x > 4 || b.y > 4) continue;
                if (Value(a.x, a.y) == Value(b.x, b.y) && Value(a.x, a.y) <= 4 && Kinds()[size_t(i)] == 0 &&
                    Kinds()[size_t(b.x + 5 * b.y)] == 0) {
                    pair = {a, b};
                    break;
                }
            }
        ASSERT_TRUE(pair) << "move " << move << ": no quiet pair on the board";
        ASSERT_EQ(RewardBalls(), 0) << "move " << move;
        Drag({pair->first, pair->second});
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(NonePPStep(), move % 4) << "move " << move;
    }
    EXPECT_EQ(RewardBalls(), 1);
    EXPECT_TRUE(RewardEvents().empty());
}
