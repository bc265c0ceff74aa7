/*
 * Checks the rules of the player's global record and that changes to it reach the disk. Each test
 * works on a live GlobalController over a store in the fixture's data directory, then opens a
 * second store on the same data to see what a restart would load. Comparing the two tells a change
 * that was saved from one made only in memory. The fixture also counts the prop refresh events,
 * since spending a prop must announce itself while earning one must not.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/HeapCount.h"
#include "engine/core/Log.h"
#include "plugins/persist/TimeHelper.h"
#include "progress/GlobalController.h"
#include "spine_Fixture.h"

using game::GlobalController;
using game::GlobalData;

namespace {

class GlobalTest : public spine_test::DataDirTest {
protected:
    void SetUp() override {
        // The base fixture is set up before OpenStore is called, and the store must exist before
        // the controller that is built on it.
        DataDirTest::SetUp();
        _store = OpenStore();
        _global = std::make_unique<GlobalController>(*_store);
        eng::EventBus::Main().Register(game::events::EPropNumRefresh::Event, eng::EventBus::DefaultGroup, this, "count",
                                       [this](const std::any&) { ++_refreshes; });
    }
    // Overwrites the stored record behind the live one's back.
    void Scribble() {
        GlobalData other = _global->Record();
        // Makes the stored record differ from the live one, which still holds the old count. Only
        // a later save by the live controller can make the two agree again.
        other.NonePPStep += 99;
        auto store = OpenStore();
        game::Collection<GlobalData> collection;
        store->GetCollection("GlobalData", collection);
        ASSERT_TRUE(collection.Update(other));
    }
    // Reads the record through a store and a controller of its own, so the result comes from saved
    // data and not from the live controller's memory. The record is returned by value because both
    // are gone when the function ends.
    GlobalData Reloaded() {
        auto store = OpenStore();
        GlobalController again(*store);
        return again.Record();
    }

    // Declared before the controller, which is constructed with a reference to it, so that it is
    // destroyed after it.
    std::unique_ptr<game::WriteableManager> _store;
    std::unique_ptr<GlobalController> _global;
    int _refreshes = 0;
};

}  // namespace

TEST_F(GlobalTest, FreshInstall) {
    // With nothing stored, the record must equal a default-constructed GlobalData; the lines below
    // pin the defaults the player notices.
    EXPECT_EQ(_global->Record(), GlobalData{});
    EXPECT_TRUE(_global->Dark());
    EXPECT_FALSE(_global->Mute());
    EXPECT_EQ(_global->MaxValue(), 6);
    EXPECT_EQ(_global->ZeroDay(), 0);
    EXPECT_FALSE(_global->PropShuffleNumCanUse() || _global->PropDoubleNumCanUse() ||
                 _global->PropFilterNumCanUse() || _global->PropMultipleNumCanUse());
    EXPECT_TRUE(_global->ShowBanner());
    EXPECT_EQ(Reloaded(), GlobalData{});
}

TEST_F(GlobalTest, MilestonesGrantTheirPropAndOthersChangeNothing) {
    // Member pointers name the flag a milestone sets and the counter it raises. Null ones mark an
    // index that is no milestone, for which the record must stay as it was.
    struct Case { int idx; bool GlobalData::*flag; int32_t GlobalData::*count; };
    const std::vector<Case> cases{
        {1, &GlobalData::Progress1, &GlobalData::PropShuffleNum}, {2, &GlobalData::Progress2, &GlobalData::PropDoubleNum},
        {3, &GlobalData::Progress3, &GlobalData::PropFilterNum}, {4, &GlobalData::Progress4, &GlobalData::PropMultipleNum},
        {5, &GlobalData::Progress5, &GlobalData::PropShuffleNum}, {0, nullptr, nullptr}, {6, nullptr, nullptr},
        {-1, nullptr, nullptr}};
    for (const Case& c : cases) {
        // Taken from the live record in each round, so grants add up over the cases: milestone 5
        // raises the shuffle count that milestone 1 had already brought to 1.
        GlobalData expected = _global->Record();
        if (c.flag) {
            expected.*c.flag = true;
            ++(expected.*c.count);
        }
        // Something else on disk first, so that the reload matches only when the call saved.
        Scribble();
        _global->SetProgress(c.idx);
        EXPECT_EQ(_global->Record(), expected) << "idx " << c.idx;
        // This holds for 0, 6 and -1 too: the record does not change, yet the call must still save
        // it, or the scribbled step count would show up here.
        EXPECT_EQ(Reloaded(), expected) << "idx " << c.idx << " was not saved";
    }
    EXPECT_EQ(_global->Record().PropShuffleNum, 2);  // milestones 1 and 5
    EXPECT_EQ(_refreshes, 0);
}

TEST_F(GlobalTest, AClaimedMilestoneClaimedAgainGrantsAgain) {
    _global->SetProgress(2);
    _global->SetProgress(2);
    EXPECT_TRUE(_global->Progress2());
    // The flag does not guard the grant: a second call for the same milestone raises the count
    // from 1 to 2. Callers that want a single grant must check the flag themselves.
    EXPECT_EQ(Reloaded().PropDoubleNum, 2);
}

TEST_F(GlobalTest, BannerStopsOnlyWhenAllFiveMilestonesAreClaimed) {
    for (int idx = 1; idx <= 4; ++idx) {
        _global->SetProgress(idx);
        EXPECT_TRUE(_global->ShowBanner()) << "after milestone " << idx;
    }
    _global->SetProgress(5);
    EXPECT_FALSE(_global->ShowBanner());
    EXPECT_EQ(_global->GetProgress(), (std::array<bool, 5>{true, true, true, true, true}));
}

// Every move without a reward counts a step, saves the record and logs the count: once the first
// moves have run, that costs no heap allocation.
TEST_F(GlobalTest, CountingAStepOnEveryMoveAllocatesNothingOnceWarm) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    auto play = [this](int moves) {
        for (int i = 0; i < moves; ++i) _global->AddNonePPStep();
    };
    // The first moves may allocate, so they run before the count begins. They still add to the
    // total, hence 3 + 40 = 43 saved steps below.
    play(3);
    EXPECT_EQ(HeapCount::Of([&] { play(40); }), 0u);
    EXPECT_EQ(Reloaded().NonePPStep, 43);
}

TEST_F(GlobalTest, RewardBallIsDueFromTheFourthMoveWithoutReward) {
    eng::log::Capture log;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(_global->AddNonePPStep()) << "move " << i;
        // Checking only reads the count. If it added a step, the reward would come due before the
        // fourth move.
        EXPECT_FALSE(_global->CheckNonePPStep());
    }
    EXPECT_TRUE(_global->AddNonePPStep());
    EXPECT_TRUE(_global->CheckNonePPStep());
    EXPECT_TRUE(log.Contains(" _globalData.NonePPStep:4"));
    EXPECT_EQ(Reloaded().NonePPStep, 4);
    _global->ClearPPStep();
    EXPECT_FALSE(_global->CheckNonePPStep());
    // Clearing starts the count over: this move is number 1 again, which is also what the disk
    // must hold.
    EXPECT_FALSE(_global->AddNonePPStep());
    EXPECT_EQ(Reloaded().NonePPStep, 1);
}

TEST_F(GlobalTest, SpendingAFreeUseSavesAndRefreshesOnce) {
    struct Case {
        const char* name;
        int idx;
        std::function<bool(GlobalController&)> canUse;
        std::function<void(GlobalController&)> use;
    };
    const std::vector<Case> cases{
        {"shuffle", 1, [](GlobalController& g) { return g.PropShuffleNumCanUse(); }, [](GlobalController& g) { g.UsePropShuffle(); }},
        {"double", 2, [](GlobalController& g) { return g.PropDoubleNumCanUse(); }, [](GlobalController& g) { g.UsePropDouble(); }},
        {"filter", 3, [](GlobalController& g) { return g.PropFilterNumCanUse(); }, [](GlobalController& g) { g.UsePropFilter(); }},
        {"multiple", 4, [](GlobalController& g) { return g.PropMultipleNumCanUse(); }, [](GlobalController& g) { g.UsePropMultiple(); }},
    };
    for (const Case& c : cases) {
        // Grants exactly one free use, so a single use must bring the prop back to unavailable.
        _global->SetProgress(c.idx);
        ASSERT_TRUE(c.canUse(*_global)) << c.name;
        // Cleared for each case, so that the expected 1 belongs to this use alone.
        _refreshes = 0;
        c.use(*_global);
        EXPECT_FALSE(c.canUse(*_global)) << c.name;
        EXPECT_EQ(_refreshes, 1) << c.name;
        // Opens the store here instead of calling Reloaded, because canUse needs a controller and
        // not just the record.
        auto store = OpenStore();
        GlobalController again(*store);
        EXPECT_FALSE(c.canUse(again)) << c.name << " after a restart";
    }
}

TEST_F(GlobalTest, FirstEntryIsReportedOnce) {
    EXPECT_TRUE(_global->FirstEntryGame());
    EXPECT_FALSE(_global->FirstEntryGame());
    auto store = OpenStore();
    GlobalController again(*store);
    // The first-entry mark is saved as well, so a restart does not report a first entry again.
    EXPECT_FALSE(again.FirstEntryGame());
}

TEST_F(GlobalTest, SettersAreWrittenThrough) {
    // Taken before and after the call because midnight may pass in between; the stored value must
    // then match one of the two readings.
    int64_t before = game::TimeHelper::GetLocalNextDayZero(true);
    _global->SetNextZeroDay();
    int64_t after = game::TimeHelper::GetLocalNextDayZero(true);
    EXPECT_TRUE(_global->ZeroDay() == before || _global->ZeroDay() == after);
    _global->SetMute(true);
    _global->SetTheme(false);
    _global->SetMaxValue(12);
    GlobalData r = Reloaded();
    EXPECT_EQ(r.ZeroDay, _global->ZeroDay());
    EXPECT_TRUE(r.Mute);
    EXPECT_FALSE(r.Dark);
    EXPECT_EQ(r.MaxValue, 12);
    // Compares the whole record, so a setter that disturbed some other field on disk would show up
    // too.
    EXPECT_EQ(r, _global->Record());
}

TEST_F(GlobalTest, DumpShowsTheLiveRecord) {
    _global->SetProgress(3);
    eng::Json dump = eng::Dump::Build();
    ASSERT_TRUE(dump.contains("global"));
    EXPECT_EQ(dump["global"]["Progress3"], true);
    EXPECT_EQ(dump["global"]["PropFilterNum"], 1);
    EXPECT_EQ(dump["global"]["ZeroDay"], 0);
    // Pins the number of entries in the dump, so adding or removing one means updating this
    // figure.
    EXPECT_EQ(dump["global"].size(), 16u);
}
