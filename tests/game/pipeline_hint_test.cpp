#include <gtest/gtest.h>

#include "PipelineKit.h"

using game_test::Board;
using game_test::PipelineTest;

namespace {

class HintTest : public PipelineTest {
protected:
    eng::Json Hint() const { return Dump()["hint"]; }
};

}  // namespace

TEST_F(HintTest, AtStartTheOnlyPairPulsesFoundFromItsFirstCell) {
    // Only (3, 0) and (4, 0) can be linked: the scan reaches (3, 0) first, adds (4, 0), and
    // (4, 0) links back to (3, 0).
    Boot({.board = Quiet({{3, 0, 5}, {4, 0, 5}})});
    Frame();
    EXPECT_EQ(Hint(), Cells({{3, 0}, {4, 0}}));
}

TEST_F(HintTest, AnyCommandHidesTheHintAndFiveIdleSecondsBringItBack) {
    Boot({.board = Quiet({{3, 0, 5}, {4, 0, 5}})});
    Frame();
    ASSERT_EQ(Hint().size(), 2u);
    Press(0, 4);  // a ball without a partner: a tap that merges nothing
    Release();
    Frame();  // the release's commands run: the last activity
    EXPECT_EQ(Hint(), eng::Json::array());
    RunMs(4800);
    EXPECT_EQ(Hint(), eng::Json::array()) << "not before five seconds";
    RunMs(300);
    EXPECT_EQ(Hint(), Cells({{3, 0}, {4, 0}}));

    // A finger resting on the board counts as activity every frame.
    Press(0, 4);
    Frame();
    EXPECT_EQ(Hint(), eng::Json::array());
    RunMs(6000);
    EXPECT_EQ(Hint(), eng::Json::array());
    Release();
}

TEST_F(HintTest, ADeadBoardFindsNoHintAndStaysDormantUntilTheNextStart) {
    Boot({.board = Quiet(), .global = {{"PropShuffleNum", 1}}});
    Frame();
    EXPECT_EQ(Hint(), eng::Json::array());
    // The shuffle sorts the board, so pairs exist now, but the hint slept when it found none.
    eng::EventBus::Main().Raise(game::events::U2GShuffleProp::Event);
    ASSERT_TRUE(WaitIdle());
    RunMs(6000);
    EXPECT_EQ(Hint(), eng::Json::array());

    eng::EventBus::Main().Raise(game::events::GameEnd::Event);
    eng::EventBus::Main().Raise(game::events::GameStart::Event);
    Frame();
    EXPECT_FALSE(Hint().empty());
}
