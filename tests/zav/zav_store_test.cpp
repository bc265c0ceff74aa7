/*
 * Checks how the achievement store keeps typed values, an index of their keys and a cash balance
 * on top of a preference store. The first tests work on a store without a file and look at the raw
 * stored text beside the store's own reading of it. The persistence tests fill a file, save it and
 * read it through a second store, once after a normal close and once after the writing process was
 * killed. Refusals and repairs are checked both by the value left behind and by the captured log.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <memory>
#include <string>

#include "ZavTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavStore.h"

using namespace ZavNS;

namespace {

TEST(ZavStoreIndex, RecordsEachKeyOnceWithItsTypeAndListsEverything) {
    eng::PreferenceStore prefs;
    ZavStore store(prefs);
    store.SetInt("cash_amount", 120);
    store.SetString("last_date", "2024-05-01");
    store.SetInt("cash_amount", 130);
    store.AddInt("active_day", 2);
    EXPECT_EQ(prefs.GetInt("ZAV_SDK_cash_amount"), 130);
    EXPECT_EQ(prefs.GetString("ZAV_SDK_last_date"), "2024-05-01");
    // An index entry is the stored key, a dash, a type digit and a comma, in order of first write.
    // The second cash_amount write adds no entry, and AddInt on an absent key starts from 0 and
    // lists it.
    EXPECT_EQ(prefs.GetString("ZAV_SDK_all_keys"), "ZAV_SDK_cash_amount-1,ZAV_SDK_last_date-2,ZAV_SDK_active_day-1,");

    // A float written by an older version is listed by its type digit too.
    prefs.SetFloat("ZAV_SDK_ratio", 0.5f);
    prefs.SetString("ZAV_SDK_all_keys", prefs.GetString("ZAV_SDK_all_keys") + "ZAV_SDK_ratio-3,");
    // GetAll keys its map by the whole index entry, type digit included, and gives every value as
    // text.
    const std::map<std::string, std::string> want = {
        {"ZAV_SDK_cash_amount-1", "130"},
        {"ZAV_SDK_last_date-2", "2024-05-01"},
        {"ZAV_SDK_active_day-1", "2"},
        {"ZAV_SDK_ratio-3", "0.5"},
    };
    EXPECT_EQ(store.GetAll(), want);
}

TEST(ZavStoreIndex, ADamagedIndexSkipsWhatItCannotRead) {
    eng::PreferenceStore prefs;
    prefs.SetInt("ZAV_SDK_a", 4);
    // Only two entries are readable. The others are empty, lack a dash, lack a key (-1), lack a
    // digit (c-), or carry an unknown type (9, 12). The missing key is well formed but has no
    // value, so it reads as 0. The last entry needs no closing comma.
    prefs.SetString("ZAV_SDK_all_keys", ",,ZAV_SDK_a-1,nodash,ZAV_SDK_b-9,-1,ZAV_SDK_c-,ZAV_SDK_d-12,ZAV_SDK_missing-1");
    ZavStore store(prefs);
    const std::map<std::string, std::string> want = {{"ZAV_SDK_a-1", "4"}, {"ZAV_SDK_missing-1", "0"}};
    EXPECT_EQ(store.GetAll(), want);
}

TEST(ZavStoreIndex, AddIntNeverWraps) {
    eng::PreferenceStore prefs;
    ZavStore store(prefs);
    // This leaves room for exactly one more: the first add reaches INT_MAX and the second must
    // leave it there.
    store.SetInt("n", INT_MAX - 1);
    EXPECT_TRUE(store.AddInt("n", 1));
    eng::log::Capture capture;
    EXPECT_FALSE(store.AddInt("n", 1));
    EXPECT_TRUE(capture.Contains("refused", eng::log::Level::Error));
    EXPECT_EQ(store.GetInt("n"), INT_MAX);
}

TEST(ZavBalance, NeverWrapsAndNeverGoesBelowZero) {
    struct Case {
        int start;
        bool subtract;
        int cents;
        int end;  // == start: refused
    };
    // Both limits are tried from each side: 100 - 100 ends at 0, while 100 - 101 would be -1 and
    // keeps 100. Negative amounts reverse the operation, so 10 - (-5) gives 15. INT_MIN is
    // included because its negation does not fit an int.
    const Case cases[] = {
        {0, false, 150, 150},
        {100, true, 100, 0},
        {100, true, 101, 100},
        {0, true, 1, 0},
        {INT_MAX - 5, false, 5, INT_MAX},
        {INT_MAX - 5, false, 6, INT_MAX - 5},
        {INT_MAX, false, INT_MAX, INT_MAX},
        {10, false, -10, 0},
        {10, false, -11, 10},
        {10, true, -5, 15},
        {10, true, INT_MIN, 10},
        {0, false, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        eng::PreferenceStore prefs;
        ZavAchievementManager achievements(prefs);
        achievements.SetAchievement(ZavAchievementManager::kCashAmount, c.start);
        // Starts after the opening balance is set, so only the add or subtract can supply the
        // error.
        eng::log::Capture capture;
        if (c.subtract)
            achievements.SubCash(c.cents);
        else
            achievements.AddCash(c.cents);
        EXPECT_EQ(achievements.GetCash(), c.end) << c.start << (c.subtract ? " - " : " + ") << c.cents;
        bool refused = capture.Contains("zav: refused", eng::log::Level::Error);
        // An unchanged balance means a refusal only for a nonzero amount, and an accepted change
        // must log no refusal.
        EXPECT_EQ(refused, c.end == c.start && c.cents != 0) << c.start << " " << c.cents;
    }
}

TEST(ZavBalance, ReviewIdsGrowByCommaAndId) {
    eng::PreferenceStore prefs;
    ZavAchievementManager achievements(prefs);
    // Each id is appended behind its own comma, so the text goes from empty to ",17" and then
    // ",17,18".
    achievements.SaveReviewID("17").SaveReviewID("18");
    EXPECT_EQ(achievements.GetAchievementText(ZavAchievementManager::kReviewIds, ""), ",17,18");
    EXPECT_EQ(achievements.GetAllAchievement().at("ZAV_SDK_review_ids-2"), ",17,18");
}

// Fill and ExpectFilled describe the same five values and have to be changed together.
class ZavPersistence : public ::testing::Test {
protected:
    void SetUp() override {
        zavtest::UseScratchData();
        _file = _dir / "prefs-test.db";
    }
    static void Fill(ZavAchievementManager& a) {
        a.AddCash(1234)
            .AddAchievement(ZavAchievementManager::kGetCashNumber, 3)
            .SetAchievement(ZavAchievementManager::kActiveDay, 2)
            .SetAchievementText(ZavAchievementManager::kLastDate, "2024-05-02")
            .SaveReviewID("77");
    }
    static void ExpectFilled(ZavAchievementManager& a) {
        EXPECT_EQ(a.GetCash(), 1234);
        EXPECT_EQ(a.GetAchievement(ZavAchievementManager::kGetCashNumber), 3);
        EXPECT_EQ(a.GetAchievement(ZavAchievementManager::kActiveDay), 2);
        EXPECT_EQ(a.GetAchievementText(ZavAchievementManager::kLastDate, ""), "2024-05-02");
        EXPECT_EQ(a.GetAchievementText(ZavAchievementManager::kReviewIds, ""), ",77");
        // Counts the listed keys, so a stray or duplicate entry fails even when the five values
        // are right.
        EXPECT_EQ(a.GetAllAchievement().size(), 5u);
    }

    ScratchDir _dir;
    std::filesystem::path _file;
};

TEST_F(ZavPersistence, BalanceCountersAndReviewIdsSurviveARestart) {
    {
        // The inner scope destroys this store before the file is opened again, so the second one
        // can learn the values only from disk.
        eng::PreferenceStore prefs(_file);
        ZavAchievementManager a(prefs);
        Fill(a);
        a.Save();
    }
    eng::PreferenceStore reopened(_file);
    ZavAchievementManager a(reopened);
    ExpectFilled(a);
}

TEST_F(ZavPersistence, TheyAlsoSurviveASigkillRightAfterSave) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened after the fork, so the parent holds no handle to the file that the child writes.
        eng::PreferenceStore prefs(_file);
        ZavAchievementManager a(prefs);
        Fill(a);
        a.Save();
        // Not saved: must not appear after the kill.
        a.AddCash(1);
        // SIGKILL cannot be caught and runs no destructors, so only what Save already wrote can be
        // found afterwards.
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Rules out a child that exited normally, which would not have tested the kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    eng::PreferenceStore reopened(_file);
    ZavAchievementManager a(reopened);
    // The balance must be 1234; the unsaved cent would make it 1235.
    ExpectFilled(a);
}

}  // namespace

TEST(ZavBalance, AStoredNegativeBalanceIsRepairedToZeroOnLoad) {
    eng::PreferenceStore prefs;
    // No change of the balance can make it negative; only a damaged or edited store can.
    ZavAchievementManager(prefs).SetAchievement(ZavAchievementManager::kCashAmount, -446);
    // Must exist before the second manager, whose loading may already log the repair.
    eng::log::Capture capture;
    ZavAchievementManager achievements(prefs);
    EXPECT_EQ(achievements.GetCash(), 0);
    EXPECT_TRUE(capture.Contains("-446 cents is negative; set to 0", eng::log::Level::Warning));
    // Shows that counting goes on from the repaired 0; from -446 the result would be -346.
    achievements.AddCash(100);
    EXPECT_EQ(achievements.GetCash(), 100);
}
