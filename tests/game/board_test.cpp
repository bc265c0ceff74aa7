#include <gtest/gtest.h>

#include "GameFixture.h"
#include "controller/ITouch.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"

using game_test::Board;

namespace {

class BoardBoot : public game_test::GameFixture {};

}  // namespace

TEST_F(BoardBoot, TheSavedBoardComesUp) {
    Board b = Board::Parse("1 2 3 4 5 / 2 3 4 5 6 / 3 4 5 6 1 / 4 5 6 1 2 / 5 6 1 2 3*");
    ASSERT_NO_FATAL_FAILURE(Boot({.board = b}));
    EXPECT_EQ(Values(), b.values);
    EXPECT_EQ(Kinds(), b.kinds);
    EXPECT_FALSE(Get<game::ITouch>().IsLocked());
    auto& matrix = dynamic_cast<game::IStageMatrix&>(Get<game::IStage>());
    EXPECT_EQ(matrix.GetValue(eng::Int2{4, 0}), 3);
}
