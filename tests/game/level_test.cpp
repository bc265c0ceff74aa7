/*
 * Drives the level record's controller against a store on disk: dealing and refilling the board,
 * the value range, score, multiple, reset and dump. SetUp seeds the generator, opens the store and
 * builds the controller on it, in that order. Tests change the record through the controller and
 * then, where persistence matters, compare it with Reloaded(), which opens the same data again, so
 * a change held only in memory is caught.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Random.h"
#include "progress/LevelController.h"
#include "spine_Fixture.h"

using game::LevelController;
using game::LevelData;

namespace {

class LevelTest : public spine_test::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        // With a fixed seed, draws from this generator repeat from run to run, so a failing board
        // can be reproduced.
        eng::Rng().Seed(11);
        _store = OpenStore();
        _level = std::make_unique<LevelController>(*_store);
    }
    // What a second run would read: a fresh store and service on the same file.
    LevelData Reloaded() {
        // Opened while _store is still open, so it can see only what has already reached the file.
        // The record is returned by value because the controller and store here end with the call.
        auto store = OpenStore();
        LevelController again(*store);
        return again.Record();
    }

    // Members are destroyed in reverse order, so the controller goes before the store it was built
    // on. Keep this declaration order.
    std::unique_ptr<game::WriteableManager> _store;
    std::unique_ptr<LevelController> _level;
};

// The upper limit here is inclusive, while the record's MaxValue is exclusive: the default range
// of 1 to 6 is checked as 1 to 5.
void ExpectAllIn(const std::vector<int>& values, int lo, int hiIncl) {
    for (int v : values) {
        EXPECT_GE(v, lo);
        EXPECT_LE(v, hiIncl);
    }
}

}  // namespace

TEST_F(LevelTest, FirstRunCreatesTheDefaultsAndDealsTheBoardOnFirstRead) {
    const LevelData& r = _level->Record();
    EXPECT_EQ(r, LevelData{});
    EXPECT_FALSE(r.Data.has_value());
    EXPECT_EQ(Reloaded(), LevelData{});  // stored at once, arrays unset

    std::vector<int> states;
    // The first read deals the values, fills states with 25 zeros and stores both arrays.
    std::vector<int> values = _level->GetData(states);
    ASSERT_EQ(values.size(), 25u);
    ExpectAllIn(values, 1, 5);
    EXPECT_EQ(states, std::vector<int>(25, 0));
    LevelData stored = Reloaded();
    EXPECT_EQ(stored.Data, std::optional<std::vector<int32_t>>(values));
    EXPECT_EQ(stored.NodeStateS, std::optional<std::vector<int32_t>>(states));
}

TEST_F(LevelTest, SavedBoardComesBackWithEmptyCellsRefilled) {
    std::vector<int> board(25, 7), kinds(25, 0);
    // Zero and negative values both count as empty, so cells 12 and 3 are the ones to be redrawn.
    board[12] = 0;
    board[3] = -4;
    kinds[4] = 2;
    _level->AddMinValue();
    _level->AddMinValue();
    _level->AddMaxValue();
    _level->AddMaxValue();  // range 3 to 8
    _level->SaveMatrix(board, kinds);

    std::vector<int> states;
    std::vector<int> values = _level->GetData(states);
    EXPECT_EQ(states, kinds);
    for (int i = 0; i < 25; ++i) {
        if (i == 12 || i == 3) {
            // The upper bound is not drawn: a range of 3 to 8 gives 3 to 7.
            EXPECT_GE(values[i], 3);
            EXPECT_LE(values[i], 7);
        } else {
            EXPECT_EQ(values[i], 7);
        }
    }
    // The refilled cells are written back too, otherwise a restart would deal different ones.
    EXPECT_EQ(Reloaded().Data, std::optional<std::vector<int32_t>>(values));
}

TEST_F(LevelTest, FixDataFillsMissingKindsAndOnlyTheFirstLenCells) {
    _level->SetData({{0, 0}, {1, 0}, {24, 0}});  // an unset board becomes 25 empty cells first
    ASSERT_TRUE(_level->Record().Data);
    // Only cells 0 and 1 are refilled. Cells 2 and 24 are just as empty but lie past the given
    // length.
    _level->FixData(2);
    const LevelData& r = _level->Record();
    ASSERT_TRUE(r.NodeStateS);
    EXPECT_EQ(r.NodeStateS->size(), 25u);
    EXPECT_GE((*r.Data)[0], 1);
    EXPECT_GE((*r.Data)[1], 1);
    EXPECT_EQ((*r.Data)[2], 0);
    EXPECT_EQ((*r.Data)[24], 0);
    EXPECT_EQ(Reloaded(), r);
}

TEST_F(LevelTest, CreateDataDrawsBelowTheUpperBound) {
    // With 3 as lower and 4 as exclusive upper bound, 3 is the only possible draw, which makes the
    // result exact.
    _level->CreateData(25, 3, 4);
    EXPECT_EQ(*_level->Record().Data, std::vector<int32_t>(25, 3));
    _level->CreateData(25, 1, 6);
    ExpectAllIn(*_level->Record().Data, 1, 5);
    EXPECT_EQ(Reloaded(), _level->Record());
}

TEST_F(LevelTest, LevelUpMultipleOnTensOrWhenForced) {
    struct Case { int level; bool force; int gained; };
    for (Case c : {Case{1, false, 0}, {10, false, 1}, {20, false, 1}, {21, false, 0}, {21, true, 1}, {30, true, 1}}) {
        // A new folder per case starts the record again at level 1 and multiple 1.
        linkfall_test::TempDir dir;
        ASSERT_TRUE(eng::Platform::SetDataDir(dir.Path()));
        auto store = OpenStore();
        LevelController level(*store);
        while (level.Level() < c.level) level.LevelUp();
        // Force and a round ten don't add up: level 30 forced gains one. Reaching 21 passes 10 and
        // 20 without a gain, so LevelUp alone leaves the multiple as it is.
        level.LevelUpMultiple(c.force);
        EXPECT_EQ(level.Multiple(), 1 + c.gained) << "level " << c.level << " force " << c.force;
    }
}

TEST_F(LevelTest, ScoreGrowsByTheMultiple) {
    _level->LevelUpMultiple(true);
    _level->LevelUpMultiple(true);
    _level->AddScore(24);
    // Two forced steps make the multiple 3, so 24 adds 72 and the next 0.5 adds 1.5.
    EXPECT_EQ(_level->Score(), 72);
    _level->AddScore(0.5);
    EXPECT_EQ(_level->Score(), 73.5);
    EXPECT_EQ(Reloaded().Score, 73.5);
}

TEST_F(LevelTest, ResetKeepsLevelAndMultipleButNotRangeOrScore) {
    // Levels start at 1, so eleven steps end at 12.
    for (int i = 0; i < 11; ++i) _level->LevelUp();
    _level->LevelUpMultiple(true);
    _level->AddLevelStep(17);
    _level->AddScore(500);
    for (int i = 0; i < 2; ++i) {
        _level->AddMinValue();
        _level->AddMaxValue();
    }
    EXPECT_EQ(_level->MinValue(), 3);
    EXPECT_EQ(_level->MaxValue(), 8);

    _level->ResetDate();
    LevelData r = Reloaded();
    EXPECT_EQ(r.Level, 12);
    EXPECT_EQ(r.Multiple, 2);
    EXPECT_EQ(r.LevelStep, 17);
    EXPECT_EQ(r.Score, 0);
    EXPECT_EQ(r.MinValue, 1);
    EXPECT_EQ(r.MaxValue, 6);
    ASSERT_TRUE(r.Data);
    // The reset deals a new board at once, from the restored default range.
    ExpectAllIn(*r.Data, 1, 5);
    EXPECT_EQ(*r.NodeStateS, std::vector<int32_t>(25, 0));
}

TEST_F(LevelTest, EveryChangeIsOnDiskBeforeItReturns) {
    struct Op { const char* name; std::function<void(LevelController&)> run; };
    // The operations share one controller, so their order matters: ClearLevelStep changes
    // something only because AddLevelStep ran before it.
    std::vector<Op> ops{
        {"LevelUp", [](LevelController& l) { l.LevelUp(); }},
        {"AddLevelStep", [](LevelController& l) { l.AddLevelStep(5); }},
        {"ClearLevelStep", [](LevelController& l) { l.ClearLevelStep(); }},
        {"LevelUpMultiple", [](LevelController& l) { l.LevelUpMultiple(true); }},
        {"AddScore", [](LevelController& l) { l.AddScore(12.25); }},
        {"AddShuffleProp", [](LevelController& l) { l.AddShuffleProp(); }},
        {"AddFilterProp", [](LevelController& l) { l.AddFilterProp(); }},
        {"AddDoubleProp", [](LevelController& l) { l.AddDoubleProp(); }},
        {"AddMultipleProp", [](LevelController& l) { l.AddMultipleProp(); }},
        {"AddMinValue", [](LevelController& l) { l.AddMinValue(); }},
        {"AddMaxValue", [](LevelController& l) { l.AddMaxValue(); }},
        {"SaveMatrix", [](LevelController& l) { l.SaveMatrix(std::vector<int>(25, 9), std::vector<int>(25, 1)); }},
        {"SetData", [](LevelController& l) { l.SetData({{7, 11}}); }},
        {"GetData", [](LevelController& l) {
             // Emptying a cell gives GetData something to refill. Cell 7 held 11 from SetData, and
             // by now the range is 2 to 7, so the redraw of 2 to 6 must differ.
             l.SetData({{7, 0}});
             std::vector<int> s;
             l.GetData(s);
             EXPECT_GT(s.size(), 0u);
         }},
        {"ResetDate", [](LevelController& l) { l.ResetDate(); }},
    };
    for (const Op& op : ops) {
        // Has to be a copy, as Record() hands out a reference to the live record.
        LevelData before = _level->Record();
        op.run(*_level);
        EXPECT_NE(_level->Record(), before) << op.name << " changed nothing";
        EXPECT_EQ(Reloaded(), _level->Record()) << op.name;
    }
}

TEST_F(LevelTest, ABoardMustHaveTwentyFiveCells) {
    EXPECT_THROW(_level->SaveMatrix(std::vector<int>(24, 1), std::vector<int>(25, 0)), std::invalid_argument);
    EXPECT_THROW(_level->SetData({{25, 1}}), std::out_of_range);
    // A refused call stores nothing, not even the 25 empty cells that SetData would otherwise
    // create on an unset board.
    EXPECT_EQ(Reloaded(), LevelData{});
}

TEST_F(LevelTest, DumpShowsTheLiveRecord) {
    _level->AddScore(3);
    eng::Json dump = eng::Dump::Build();
    ASSERT_TRUE(dump.contains("level"));
    EXPECT_EQ(dump["level"]["Score"], 3.0);
    EXPECT_EQ(dump["level"]["Id"], 1);
    EXPECT_TRUE(dump["level"]["Data"].is_null());
    _level->Dispose();
    // The controller's dump section must go with Dispose, or a later dump would still ask for this
    // record.
    EXPECT_FALSE(eng::Dump::HasSection("level"));
}
