#include <gtest/gtest.h>

#include "engine/ScratchDir.h"
#include "engine/store/DocumentStore.h"
#include "engine/store/PreferenceStore.h"
#include "engine/store/SqliteFile.h"

namespace {

int g_commits = 0;
void CountCommit() { ++g_commits; }

// The browser build copies its data folder to the page's storage after each commit; a write that
// is not seen would stay in memory only and be lost with the page.
TEST(CommitObserver, EveryWriteOfBothStoresIsSeenAndReadsAreNot) {
    ScratchDir dir;
    auto documents = eng::DocumentStore::Open(dir / "Data.db");
    eng::PreferenceStore prefs(dir / "prefs.db");
    g_commits = 0;
    eng::SqliteFile::SetCommitObserver(&CountCommit);

    int before = g_commits;
    documents->Insert("LevelData", 1, eng::Json{{"Level", 3}});
    EXPECT_GT(g_commits, before);
    before = g_commits;
    EXPECT_TRUE(documents->Update("LevelData", 1, eng::Json{{"Level", 4}}));
    EXPECT_GT(g_commits, before);
    before = g_commits;
    prefs.SetInt("ZAV_SDK_money", 120);
    EXPECT_TRUE(prefs.Save());
    EXPECT_GT(g_commits, before);

    before = g_commits;
    EXPECT_TRUE(documents->FindById("LevelData", 1));
    EXPECT_EQ(prefs.GetInt("ZAV_SDK_money"), 120);
    EXPECT_EQ(g_commits, before);

    eng::SqliteFile::SetCommitObserver(nullptr);
    documents->Insert("GlobalData", 1, eng::Json{{"Dark", true}});
    EXPECT_EQ(g_commits, before);
}

}  // namespace
