/*
 * Tests that the merge, fall and prop handlers release the board lock when one of the board's
 * operations throws partway through. The handlers run against an in-memory 5 by 5 board that
 * implements all four stage interfaces and throws in the operation a test names. The fixture
 * connects a handler to that board, a command recorder and a silent audio player, then runs kernel
 * frames so that delayed work can fail and unwind. Results are read from shared state: the board's
 * lock count, the recorded falls and the captured log. The board has to be reset and its failing
 * operation named before a handler is started.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller/IAudio.h"
#include "core/ConstGame.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Log.h"
#include "engine/kernel_loop.h"
#include "handler/ICommand.h"
#include "handler/PropDouble.h"
#include "handler/PropFilter.h"
#include "handler/PropShuffle.h"
#include "handler/StageFall.h"
#include "handler/StageMerge.h"
#include "progress/IGlobal.h"
#include "stage/IStage.h"
#include "stage/IStageLine.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

using eng::Int2;
using eng::Vec2;
using eng::Vec3;

namespace {

// A board of plain values whose one named operation throws, as a broken store or asset would:
// enough to see that every move and prop hands the board back, however far it got.
class BrokenBoard : public game::IStage, public game::IStageMatrix, public game::IStageNode, public game::IStageLine {
public:
    // Must match, letter for letter, the literal an override passes to Check; a name that no
    // override uses makes nothing throw.
    std::string failing;
    // A count rather than a flag, so a comparison with 0 catches both a lost Unlock (1 left over)
    // and an extra one (-1).
    int locks = 0;
    // Stored row by row, x running fastest, with every cell starting at 2.
    std::vector<int> values = std::vector<int>(25, 2);

    // Where an override calls this decides what the failure leaves behind: called before a write,
    // the cell keeps its old value; called after it, the change stays.
    void Check(const char* op) {
        if (failing == op) throw std::runtime_error(std::string(op) + " broke");
    }
    // Does no bounds check: (2, 1) gives 7, but the off-board (-1, 1) gives 4, which is really
    // cell (4, 0). Screen doubtful cells with On first, as GetValue does.
    static int Index(Int2 c) { return c.x + 5 * c.y; }
    static bool On(Int2 c) { return c.x >= 0 && c.x < 5 && c.y >= 0 && c.y < 5; }

    // IStage
    int Row() const override { return 5; }
    int Column() const override { return 5; }
    void Init() override {}
    void UseShuffleProp() override {}
    void UseFilterProp() override {}
    void UseDoubleProp() override {}
    void UseMultipleProp() override {}
    void Lock() override { ++locks; }
    void Unlock() override { --locks; }
    bool Busy() const override { return locks > 0; }
    void ShowPreview(Int2, int) override {}
    void HidePreview() override {}
    void Reset() override {}
    // IStageMatrix
    std::optional<game::CroodSet> GetHitCrood() override {
        Check("GetHitCrood");
        return std::nullopt;
    }
    int GetValue(Int2 c) override { return On(c) ? values[size_t(Index(c))] : 0; }
    int GetValue(Vec2) override { return 0; }
    // Adds to the cells before it can throw, so a failure here leaves the board already raised by
    // p.
    void SetAllValues(int p) override {
        for (int& v : values) v += p;
        Check("SetAllValues");
    }
    bool IsValidCrood(int x, int y) override { return On({x, y}); }
    bool IsValidCrood(Int2 c) override { return On(c); }
    bool IsValidPosition(Vec2) override { return false; }
    int GetMatrixIdx(int x, int y) override { return x + 5 * y; }
    int GetMatrixIdx(Int2 c) override { return Index(c); }
    // The inverse of Index: 7 gives {7 % 5, 7 / 5}, which is (2, 1).
    Int2 GetCrood(int i) override { return {i % 5, i / 5}; }
    Int2 GetCrood(Vec2) override { return game::ConstGame::ErrorCrood; }
    Int2 GetCrood(const game::Node*) override { return game::ConstGame::ErrorCrood; }
    // Cells are 1.8 wide and the result is a cell's centre: (2, 0) lies at x = 2 * 1.8 + 0.9 =
    // 4.5, y = 0.9.
    Vec3 GetPosition(Int2 c) override { return {c.x * 1.8f + 0.9f, c.y * 1.8f + 0.9f, 10}; }
    Vec3 GetPosition(const game::Node*) override { return {}; }
    // Cells come back in index order, along each row from y = 0 up; the list is empty when no cell
    // holds the value.
    std::vector<Int2> GetCroodsByValue(int value) override {
        std::vector<Int2> out;
        for (int i = 0; i < 25; ++i)
            if (values[size_t(i)] == value) out.push_back({i % 5, i / 5});
        return out;
    }
    bool CanConnect(Int2, Int2) override { return false; }
    int GetMinValue() override { return 1; }
    int GetMaxValue() override { return 6; }
    void SaveMatrix() override { Check("SaveMatrix"); }
    int RandomValue(int, int, bool) override { return 1; }
    // IStageNode
    bool IsEmpty(Int2) override { return false; }
    game::Node* GetNode(Vec2) override { return nullptr; }
    game::Node* GetNode(Int2) override { return nullptr; }
    game::Node* GetNode(int, int) override { return nullptr; }
    double GetScore(Int2) override { return 4; }
    eng::Color GetColor(Int2) override { return {}; }
    void SelectNode(Int2, int) override {}
    void UnselectNode(Int2, int) override {}
    void MergeReturnNode(Int2 c, Vec3, Vec3, int) override { values[size_t(Index(c))] = 0; }
    // Waits out the delay and the duration before it can throw, so the error surfaces inside the
    // waiting task. The merged value is written only if the check passes.
    eng::Task<> MergeNode(int p, Int2 c, Vec3, int delay, int duration) override {
        co_await eng::Delay(delay + duration);
        Check("MergeNode");
        values[size_t(Index(c))] = p;
    }
    void FallRentNode(game::ENodeState, int p, int x, int y, Vec3, int) override {
        Check("FallRentNode");
        values[size_t(x + 5 * y)] = p;
    }
    void FallMoveNode(int, int, int, int, int) override { Check("FallMoveNode"); }
    void FilterReturnNode(Int2 c, Vec3, int) override {
        Check("FilterReturnNode");
        values[size_t(Index(c))] = 0;
    }
    void DoubleNode(int, Vec3, int) override { Check("DoubleNode"); }
    void ShuffleMoveNode(int, int, int, int, int, int) override { Check("ShuffleMoveNode"); }
    void ShuffleNode() override { Check("ShuffleNode"); }
    void HitNode(Int2, Vec3, int) override {}
    void UnHitNode(Int2) override {}
    // IStageLine
    void Connected(Int2, Int2, eng::Color) override {}
    void Unconnected(Int2, Int2) override {}
    void UnconnectedAll() override {}
};

// Records fall requests instead of running them, so a test can see exactly which cells a handler
// asked to refill. The other commands are dropped.
struct Falls : game::ICommand {
    std::vector<game::Croods> falls;
    void AddTouchCommand(game::CState, Vec3) override {}
    void AddConnectCommand(game::CState, Int2) override {}
    void AddMergeCommand(game::Croods) override {}
    void AddFallCommand(game::Croods c) override { falls.push_back(std::move(c)); }
    void AddShuffleCommand() override {}
    void AddFilterCommand(int) override {}
    void AddDoubleCommand() override {}
    void AddPostCommand(int, int, double, Int2, bool) override {}
    void AddHitCommand() override {}
    bool BoardChangeQueued() const override { return false; }
};

struct Quiet : game::IAudio {
    // The co_return makes this a coroutine that finishes without loading anything.
    eng::Task<> PreLoad(int, int) override { co_return; }
    void PlayConnect(int) override {}
    void PlayMerge(int) override {}
    void PlayGameEntry() override {}
    void PlayLevelBar() override {}
    void PlayPopUp() override {}
    void PlayPopClose() override {}
    void PlayUIClick() override {}
    void PlayPPFly() override {}
    void SetMute(bool) override {}
};

// The fall asks the registry for the reward counter.
struct NoReward : game::IGlobal {
    int64_t ZeroDay() const override { return 0; }
    bool Mute() const override { return true; }
    bool Dark() const override { return true; }
    int MaxValue() const override { return 6; }
    bool Progress1() const override { return false; }
    bool Progress2() const override { return false; }
    bool Progress3() const override { return false; }
    bool Progress4() const override { return false; }
    bool Progress5() const override { return false; }
    bool PropDoubleNumCanUse() const override { return false; }
    bool PropShuffleNumCanUse() const override { return false; }
    bool PropFilterNumCanUse() const override { return false; }
    bool PropMultipleNumCanUse() const override { return false; }
    void SetMute(bool) override {}
    void SetTheme(bool) override {}
    void SetProgress(int) override {}
    bool FirstEntryGame() override { return false; }
    void SetMaxValue(int) override {}
    void SetNextZeroDay() override {}
    bool ShowBanner() const override { return true; }
    std::array<bool, 5> GetProgress() const override { return {}; }
    void UsePropShuffle() override {}
    void UsePropMultiple() override {}
    void UsePropFilter() override {}
    void UsePropDouble() override {}
    bool CheckNonePPStep() const override { return false; }
    bool AddNonePPStep() override { return false; }
    void ClearPPStep() override {}
};

// Owns the board, recorder and audio that the handlers are given by address, so these outlive any
// handler declared in a test body.
class FailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset here and again in TearDown, so that tasks left over from one test do not run in
        // another.
        kernel::Reset();
        _registry.MakeMain();
        _registry.BindInstance<game::IGlobal>(std::make_unique<NoReward>(), "NoReward");
    }
    void TearDown() override { kernel::Reset(); }
    template <class H>
    H& Ready(H& handler) {
        // The same board is passed four times, once for each stage interface it implements.
        handler.Init(&board, &board, &board, &board, &command, &audio);
        return handler;
    }
    // Gives delayed tasks such as MergeNode the frames they need to reach their throw and unwind;
    // the lock count is final only after this.
    void Settle() { kernel::Frames(60); }

    eng::ServiceRegistry _registry;
    BrokenBoard board;
    Falls command;
    Quiet audio;
    eng::log::Capture log;
};

}  // namespace

TEST_F(FailureTest, AMergeThatBreaksHandsTheBoardBackAndStillRefillsTheLeftCells) {
    // MergeNode breaks while a ball is in flight, SaveMatrix when the board is stored.
    for (const char* op : {"MergeNode", "SaveMatrix"}) {
        SCOPED_TRACE(op);
        board = BrokenBoard{};
        board.failing = op;
        command.falls.clear();
        game::StageMerge merge;
        // The chain ends on (2, 0), where the merged ball belongs, so only (0, 0) and (1, 0) are
        // left to refill.
        Ready(merge).OnMerge({{0, 0}, {1, 0}, {2, 0}});
        // Proves the lock was really taken; without this, a merge that never locked would also
        // pass the check for 0 below.
        EXPECT_EQ(board.locks, 1);
        Settle();
        EXPECT_EQ(board.locks, 0) << "unlocked";
        // An ASSERT, because the next line reads falls[0], which does not exist if no fall was
        // recorded.
        ASSERT_EQ(command.falls.size(), 1u) << "the balls that flew into the merge leave cells to fill";
        EXPECT_EQ(command.falls[0], (game::Croods{{0, 0}, {1, 0}}));
        // The captured log spans both passes, but the message carries the operation's name, so the
        // first pass's entry cannot satisfy the second.
        EXPECT_TRUE(log.Contains(std::string(op) + " broke", eng::log::Level::Error));
    }
}

// The four handlers are set up once and reused for every case, so each must also still work after
// an earlier failure.
TEST_F(FailureTest, FallsAndPropsThatBreakHandTheBoardBack) {
    game::StageFall fall;
    game::PropShuffle shuffle;
    game::PropFilter filter;
    game::PropDouble dbl;
    Ready(fall);
    Ready(shuffle);
    Ready(filter);
    Ready(dbl);
    struct Case {
        const char* op;
        std::function<void()> start;
    };
    // The lambdas capture the handlers by reference and run within this test body. OnFilter
    // returns a task, which Forget detaches because nothing here awaits it.
    const Case cases[] = {
        {"FallMoveNode", [&] { fall.OnFall({{0, 0}}); }},
        {"GetHitCrood", [&] { fall.OnFall({{0, 0}}); }},
        {"FallRentNode", [&] { fall.OnFall({{0, 0}}); }},
        {"ShuffleMoveNode", [&] { shuffle.OnShuffle(); }},
        {"ShuffleNode", [&] { shuffle.OnShuffle(); }},
        {"FilterReturnNode", [&] { filter.OnFilter(2).Forget(); }},
        {"SaveMatrix", [&] { filter.OnFilter(2).Forget(); }},
        {"DoubleNode", [&] { dbl.OnDouble(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Assigns into the same object, so the pointers the handlers got from Ready stay valid.
        // This also clears the failing name, which is why that is set afterwards.
        board = BrokenBoard{};
        board.values[7] = 1;  // something for the shuffle to move
        board.failing = c.op;
        // Catches just the type Check throws; an exception of another type still fails the test.
        try {
            c.start();
        } catch (const std::runtime_error&) {
            // The double is not a task: its failure goes to the command loop, which logs it.
        }
        // Runs even after a caught throw, so work already started ends before the next case
        // replaces the board.
        Settle();
        EXPECT_EQ(board.locks, 0);
    }
}
