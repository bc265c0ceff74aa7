/*
 * Plays whole moves through a booted game and checks what follows the merge: which pop-up event is
 * raised, and what happens to the level bar, the level, the best value and the counter of moves
 * without a pop-up. Each move goes in as a press, moves and a release, and the results are read
 * only after WaitIdle succeeds. A move that fills the bar raises the level instead, and then the
 * best value and the counter keep their old values.
 */
#include <gtest/gtest.h>

#include "PipelineKit.h"

using game_test::Board;
using game_test::PipelineTest;

namespace {

class PostTest : public PipelineTest {};

}  // namespace

TEST_F(PostTest, TheMoveEarnsTheFirstPopUpOfTheChoiceTable) {
    struct Case {
        const char* name;
        // The arrays behind these lists live as long as the cases array, which is
        // brace-initialised in place; a copy of a Case that outlived it would dangle.
        std::initializer_list<Set> cells;  // the chain, bottom row from the left, in drawing order
        int bestBefore;
        std::vector<std::string> events;
        int counterAfter;  // from 2
        int bestAfter;
    };
    // The same 8 from two 7s gives "Repeat" over a best of 6 and "BigNumber" over 7 or 9, so a
    // jump of two is chosen ahead of a big number.
    const Case cases[] = {
        {"new best by two", {{0, 0, 7}, {1, 0, 7}}, 6, {"Repeat"}, 0, 8},
        {"new best, a big number", {{0, 0, 7}, {1, 0, 7}}, 7, {"BigNumber"}, 0, 8},
        {"new best by one, small", {{0, 0, 6}, {1, 0, 6}}, 6, {}, 3, 7},
        {"a big number, no new best", {{0, 0, 7}, {1, 0, 7}}, 9, {"BigNumber"}, 0, 9},
        {"a combo", {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}}, 6, {"Combo"}, 0, 6},
        {"a reward ball", {{0, 0, 3}, {1, 0, 3, 2}}, 6, {"LevelPP"}, 0, 6},
        {"nothing", {{0, 0, 2}, {1, 0, 2}}, 6, {}, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boot({.board = Quiet(c.cells), .global = {{"MaxValue", c.bestBefore}, {"NonePPStep", 2}}});
        std::vector<eng::Int2> chain;
        for (const Set& s : c.cells) chain.push_back({s.x, s.y});
        Press(chain[0].x, chain[0].y);
        for (size_t i = 1; i < chain.size(); ++i) MoveTo(chain[i].x, chain[i].y);
        Release();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(RewardEvents(), c.events);
        EXPECT_EQ(NonePPStep(), c.counterAfter);
        EXPECT_EQ(Global().MaxValue(), c.bestAfter);
        EXPECT_EQ(_levelUps, std::vector<bool>{false});
        EXPECT_EQ(Level().LevelStep(), int(chain.size()));
        Shutdown();
    }
}

TEST_F(PostTest, TheBarFillsToThirtyNineAndTheNextMoveRaisesTheLevel) {
    Boot({.board = Quiet({{0, 0, 2}, {1, 0, 2}, {3, 0, 3}, {4, 0, 3}}), .level = {{"LevelStep", 37}, {"Level", 3}}});
    Drag({{0, 0}, {1, 0}});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Level().LevelStep(), 39);
    EXPECT_EQ(Level().Level(), 3);
    EXPECT_EQ(_levelUps, std::vector<bool>{false});

    // This empties only the log: _levelUps still holds the first move's false below. The second
    // move makes 39 + 2 = 41, and the bar restarts at 0, not 1.
    _log.Clear();
    Drag({{3, 0}, {4, 0}});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Level().Level(), 4);
    EXPECT_EQ(Level().LevelStep(), 0);
    EXPECT_EQ(_levelUps, (std::vector<bool>{false, true}));
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"PassLevel"});
}

TEST_F(PostTest, OverflowingTheBarRaisesTheLevelAndLeavesTheRewardCounterAlone) {
    struct Case {
        int level;
        const char* event;
        int multipleAfter;
    };
    for (Case c : {Case{1, "FreePP", 1}, Case{2, "FreePP", 1}, Case{3, "PassLevel", 1}, Case{9, "PassLevel", 2}}) {
        SCOPED_TRACE(c.level);
        // A 7 pair would be a new best by two if the bar did not overflow.
        Boot({.board = Quiet({{0, 0, 7}, {1, 0, 7}}),
              .level = {{"LevelStep", 38}, {"Level", c.level}},
              .global = {{"NonePPStep", 2}}});
        Drag({{0, 0}, {1, 0}});
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Level().Level(), c.level + 1);
        EXPECT_EQ(Level().LevelStep(), 0) << "the part above the capacity is dropped";
        EXPECT_EQ(Level().Multiple(), c.multipleAfter) << "the multiple rises on reaching a tenth level";
        EXPECT_EQ(_levelUps, std::vector<bool>{true});
        EXPECT_EQ(RewardEvents(), std::vector<std::string>{c.event});
        // The pair made an 8, yet the best stays 6 and the counter stays 2.
        EXPECT_EQ(NonePPStep(), 2);
        EXPECT_EQ(Global().MaxValue(), 6);
        Shutdown();
    }
}
