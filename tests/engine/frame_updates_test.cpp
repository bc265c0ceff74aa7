#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/app/FrameUpdates.h"
#include "engine/core/Log.h"
#include "HeapCount.h"

using namespace eng;

namespace {

TEST(FrameUpdatesTest, RunsByOrderThenByRegistration) {
    FrameUpdates updates;
    std::vector<int> log;
    updates.Add([&] { log.push_back(2); }, 5);
    updates.Add([&] { log.push_back(0); }, -1);
    updates.Add([&] { log.push_back(3); }, 5);
    updates.Add([&] { log.push_back(1); });
    updates.Run();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
}

TEST(FrameUpdatesTest, ChangesDuringARunAreSafe) {
    FrameUpdates updates;
    std::vector<int> log;
    FrameUpdates::Id second = 0, self = 0;
    self = updates.Add([&] {
        log.push_back(1);
        updates.Remove(second);  // later in this run: not called
        updates.Remove(self);    // itself, while running
        for (int i = 0; i < 40; ++i) updates.Add([&] { log.push_back(9); }, -5);  // next frame, first
    });
    second = updates.Add([&] { log.push_back(2); });
    updates.Add([&] { log.push_back(3); });
    updates.Run();
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    log.clear();
    updates.Run();
    ASSERT_EQ(log.size(), 41u);
    EXPECT_EQ(log.front(), 9);
    EXPECT_EQ(log.back(), 3);
    EXPECT_EQ(updates.Count(), 41u);
}

TEST(FrameUpdatesTest, ACallbackWhoseCaptureRemovesUpdatesOnDestructionIsReleasedSafely) {
    // A component's update captures a handle whose destructor unregisters another update.
    FrameUpdates updates;
    struct Unregister {
        FrameUpdates* updates = nullptr;
        FrameUpdates::Id id = 0;
        ~Unregister() {
            if (updates) updates->Remove(id);
        }
    };
    int otherRuns = 0;
    FrameUpdates::Id other = updates.Add([&] { ++otherRuns; });
    auto handle = std::make_shared<Unregister>();
    handle->updates = &updates;
    handle->id = other;
    FrameUpdates::Id owner = 0;
    owner = updates.Add([&updates, &owner, handle] { updates.Remove(owner); });
    handle.reset();
    updates.Run();
    updates.Run();
    EXPECT_EQ(otherRuns, 1);
    EXPECT_EQ(updates.Count(), 0u);
}

TEST(FrameUpdatesTest, AThrowingUpdateIsLoggedAndTheFrameGoesOn) {
    log::Capture capture;
    FrameUpdates updates;
    int after = 0;
    updates.Add([] { throw std::runtime_error("update broke"); });
    updates.Add([&] { ++after; });
    updates.Run();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(capture.Contains("update broke", log::Level::Error));
}

TEST(FrameUpdatesTest, ClearDuringARunReleasesCallbacksAddedInThatRunSafely) {
    // An update adds another whose capture adds an update when it is destroyed, then clears all.
    FrameUpdates updates;
    struct AddOnDestroy {
        FrameUpdates* updates;
        int* runs;
        ~AddOnDestroy() {
            if (updates) updates->Add([r = runs] { ++*r; });
        }
    };
    int lateRuns = 0;
    updates.Add([&] {
        auto capture = std::make_shared<AddOnDestroy>(AddOnDestroy{&updates, &lateRuns});
        updates.Add([capture] {});
        capture.reset();
        updates.Clear();
    });
    updates.Run();
    EXPECT_EQ(updates.Count(), 1u);  // only the one added after the clear
    updates.Run();
    EXPECT_EQ(lateRuns, 1);
}

// Effects enable their particle systems mid-animation, some of them from inside a frame's run:
// up to the game's busiest moment, coming and going costs no heap allocation.
TEST(FrameUpdatesTest, UpdatesComingAndGoingWithEffectsAllocateNothing) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    struct Board {
        FrameUpdates updates;
        int runs = 0;
        std::vector<Subscription> effects;
    } board;
    auto& [updates, runs, effects] = board;
    effects.reserve(48);
    const uint64_t allocations = HeapCount::Of([&] {
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 24; ++i) effects.push_back(updates.Subscribe([b = &board] { ++b->runs; }));
            // A level-up starts its fireworks from a frame update.
            auto starter = updates.Subscribe([b = &board] {
                for (int i = 0; i < 24; ++i) b->effects.push_back(b->updates.Subscribe([b] { ++b->runs; }));
            });
            updates.Run();
            starter.Dispose();
            updates.Run();
            effects.clear();
        }
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(runs, 3 * (24 + 48));
}

}  // namespace
