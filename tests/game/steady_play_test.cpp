// Play once warm: the frames of a move, from the release to the refilled board, and an idle board
// through its heartbeat make no heap allocation on the main thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GameFixture.h"
#include "boot/ChainFinder.h"
#include "engine/HeapCount.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"

namespace {

class SteadyPlayTest : public game_test::GameFixture {
protected:
    // Autoplay's longest chain through the pointer; false when no two balls link.
    bool DragLongest() {
        auto& matrix = dynamic_cast<game::IStageMatrix&>(Get<game::IStage>());
        const std::vector<eng::Int2> chain = _finder.Find(matrix);
        if (chain.size() < 2) return false;
        for (size_t i = 0; i < chain.size(); ++i)
            i == 0 ? Press(chain[i].x, chain[i].y) : MoveTo(chain[i].x, chain[i].y);
        Release();
        return true;
    }

    game::ChainFinder _finder;
};

TEST_F(SteadyPlayTest, MovesAndAnIdleBoardAllocateNothingOnceWarm) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    Boot();
    // The pools grow to what a move needs at its busiest: long chains, level-ups, every sound.
    for (int move = 0; move < 30; ++move) {
        ASSERT_TRUE(DragLongest());
        ASSERT_TRUE(WaitIdle());
    }
    int allocatingMoves = 0;
    uint64_t allocations = 0;
    for (int move = 0; move < 30; ++move) {
        ASSERT_TRUE(DragLongest());
        bool idle = false;
        const uint64_t n = HeapCount::Of([&] { idle = WaitIdle(); });
        ASSERT_TRUE(idle);
        allocations += n;
        allocatingMoves += n > 0;
    }
    // Work that allocates in every move shows in every move; play reaching a new peak of the
    // pools (a longer chain than any before) may still show in one or two.
    EXPECT_LE(allocatingMoves, 2) << allocations << " allocations";

    // Left alone, the hint pulses and the kit logs its heartbeat (at 70 and 150 s of play).
    RunMs(15000);
    EXPECT_EQ(HeapCount::Of([&] { RunMs(90000); }), 0u);
}

}  // namespace
