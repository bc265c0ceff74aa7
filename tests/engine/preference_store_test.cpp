#include "engine/store/PreferenceStore.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/ScratchDir.h"

using eng::PreferenceStore;
using eng::StoreError;
using eng::StoreErrorKind;

namespace {

void Fill(PreferenceStore& prefs) {
    prefs.SetInt("ZAV_SDK_cash_amount", 1234);
    prefs.SetInt("negative", -2147483647 - 1);
    prefs.SetFloat("volume", 0.1f);
    prefs.SetString("ZAV_SDK_review_ids", ",r1,r2");
    prefs.SetString("unicode", "€ ünïcode");
    prefs.SetString("empty", "");
}

void ExpectFilled(const PreferenceStore& prefs) {
    EXPECT_EQ(prefs.GetInt("ZAV_SDK_cash_amount"), 1234);
    EXPECT_EQ(prefs.GetInt("negative"), -2147483647 - 1);
    EXPECT_EQ(prefs.GetFloat("volume"), 0.1f);
    EXPECT_EQ(prefs.GetString("ZAV_SDK_review_ids"), ",r1,r2");
    EXPECT_EQ(prefs.GetString("unicode"), "€ ünïcode");
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_EQ(prefs.GetString("empty", "default"), "");
}

}  // namespace

TEST(PreferenceStore, SavedValuesSurviveReopenWithTheirTypes) {
    ScratchDir dir;
    auto file = dir / "prefs.db";
    {
        PreferenceStore prefs(file);
        Fill(prefs);
        prefs.SetInt("retyped", 5);
        prefs.SetString("retyped", "now text");
        ExpectFilled(prefs);  // visible before any Save
        EXPECT_TRUE(prefs.HasUnsavedChanges());
        EXPECT_TRUE(prefs.Save());
        EXPECT_FALSE(prefs.HasUnsavedChanges());
    }
    PreferenceStore prefs(file);
    ExpectFilled(prefs);
    EXPECT_EQ(prefs.GetString("retyped"), "now text");
    // A getter of another type sees the default, as for a missing key.
    EXPECT_EQ(prefs.GetInt("retyped", -1), -1);
    EXPECT_EQ(prefs.GetFloat("ZAV_SDK_cash_amount", 2.5f), 2.5f);
    EXPECT_EQ(prefs.GetInt("missing", 7), 7);
    EXPECT_FALSE(prefs.HasKey("missing"));
}

TEST(PreferenceStore, OnlySaveWritesAndDeletesPersist) {
    ScratchDir dir;
    auto file = dir / "prefs.db";
    {
        PreferenceStore prefs(file);
        prefs.SetInt("kept", 1);
        prefs.SetInt("deleted", 2);
        ASSERT_TRUE(prefs.Save());
        prefs.DeleteKey("deleted");
        EXPECT_FALSE(prefs.HasKey("deleted"));
        ASSERT_TRUE(prefs.Save());
        prefs.SetInt("kept", 3);
        prefs.SetInt("unsaved", 4);  // dropped: no Save follows
    }
    PreferenceStore prefs(file);
    EXPECT_EQ(prefs.GetInt("kept"), 1);
    EXPECT_FALSE(prefs.HasKey("deleted"));
    EXPECT_FALSE(prefs.HasKey("unsaved"));
}

TEST(PreferenceStore, SavedValuesSurviveAKillRightAfterSave) {
    ScratchDir dir;
    auto file = dir / "prefs.db";
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        try {
            PreferenceStore prefs(file);
            Fill(prefs);
            if (!prefs.Save()) _exit(1);
        } catch (...) {
            _exit(1);
        }
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed before the kill";
    ExpectFilled(PreferenceStore(file));
}

TEST(PreferenceStore, DamagedFileIsReportedAndKept) {
    ScratchDir dir;
    auto file = dir / "prefs.db";
    const std::string junk(4096, '\x5A');
    ScratchDir::WriteBytes(file, junk);
    try {
        PreferenceStore prefs(file);
        ADD_FAILURE() << "a damaged file opened";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.Kind(), StoreErrorKind::NotADatabase) << e.what();
    }
    EXPECT_EQ(ScratchDir::ReadBytes(file), junk);

    PreferenceStore memoryOnly;
    memoryOnly.SetInt("a", 1);
    EXPECT_EQ(memoryOnly.GetInt("a"), 1);
    EXPECT_FALSE(memoryOnly.Save());
    EXPECT_TRUE(memoryOnly.HasUnsavedChanges());
}
