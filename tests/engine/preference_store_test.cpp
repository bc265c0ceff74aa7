/*
 * Checks that typed preferences reach the disk through Save alone, and what becomes of them when
 * the file cannot be used. Opening a damaged file with the constructor throws and leaves the file
 * as it was, while OpenOrReplace moves it aside and starts afresh. Fill and ExpectFilled are a
 * pair and must be changed together. The tests usually let one store go out of scope before they
 * open the same path again. SaveState::Main() is shared by the whole program, so tests that call
 * OpenOrReplace reset it.
 */
#include "engine/store/PreferenceStore.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "engine/ScratchDir.h"
#include "engine/SmallDisk.h"
#include "engine/core/Log.h"
#include "engine/store/SaveState.h"

using eng::PreferenceStore;
using eng::StoreError;
using eng::StoreErrorKind;

namespace {

void Fill(PreferenceStore& prefs) {
    prefs.SetInt("ZAV_SDK_cash_amount", 1234);
    // The smallest int, written as a subtraction because the literal 2147483648 does not fit an
    // int.
    prefs.SetInt("negative", -2147483647 - 1);
    prefs.SetFloat("volume", 0.1f);
    prefs.SetString("ZAV_SDK_review_ids", ",r1,r2");
    prefs.SetString("unicode", "€ ünïcode");
    prefs.SetString("empty", "");
}

void ExpectFilled(const PreferenceStore& prefs) {
    EXPECT_EQ(prefs.GetInt("ZAV_SDK_cash_amount"), 1234);
    EXPECT_EQ(prefs.GetInt("negative"), -2147483647 - 1);
    // Compares exactly, with no tolerance: 0.1 has no exact binary form, so a store that rounded
    // it on the way would fail here.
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
        // The last Set decides both value and type, so the earlier 5 must not remain readable as
        // an integer.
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
    // The key holds the integer 1234, yet it is not converted: the float getter returns its
    // default.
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
        // Changes a key that has already been saved, so the reopened store must show the old 1 and
        // not this 3.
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
            // _exit ends the child on the spot. Returning or throwing from here would let a second
            // copy of the test program carry on with the remaining tests.
            if (!prefs.Save()) _exit(1);
        } catch (...) {
            _exit(1);
        }
        // SIGKILL cannot be caught, so the child gets no exit handlers or static destructors in
        // which to write anything late.
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells the intended kill from the exit codes 1 and 2, so a Save that failed in the child is
    // not mistaken for lost data.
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
    // The refused opening must leave every byte of the file in place.
    EXPECT_EQ(ScratchDir::ReadBytes(file), junk);

    // A store made without a path has no file behind it: values can be set and read, but Save
    // returns false and the changes stay marked as unsaved.
    PreferenceStore memoryOnly;
    memoryOnly.SetInt("a", 1);
    EXPECT_EQ(memoryOnly.GetInt("a"), 1);
    EXPECT_FALSE(memoryOnly.Save());
    EXPECT_TRUE(memoryOnly.HasUnsavedChanges());
}


TEST(PreferenceStore, ADamagedFileIsMovedAsideAndAFreshOneKeepsWhatFollows) {
    struct Case {
        const char* name;
        // Runs on a file that was filled, saved and closed beforehand.
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"junk", [](const std::filesystem::path& f) { ScratchDir::WriteBytes(f, std::string(4096, '\x5A')); }},
        {"junk with a log",
         [](const std::filesystem::path& f) {
             ScratchDir::WriteBytes(f, std::string(4096, '\x5A'));
             // SQLite looks for a database's write-ahead log under this name, next to the main
             // file.
             ScratchDir::WriteBytes(f.string() + "-wal", std::string(5000, '\x33'));
         }},
        {"header zeroed",
         [](const std::filesystem::path& f) {
             std::string bytes = ScratchDir::ReadBytes(f);
             // Wipes only the first 100 bytes, the length of SQLite's file header, and leaves the
             // rest of the saved data in place.
             std::fill(bytes.begin(), bytes.begin() + 100, '\0');
             ScratchDir::WriteBytes(f, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        auto file = dir / "prefs.db";
        {
            PreferenceStore prefs(file);
            Fill(prefs);
            ASSERT_TRUE(prefs.Save());
        }
        c.damage(file);
        // Read after the damage and before the opening, to compare with the file that is moved
        // aside.
        const std::string damaged = ScratchDir::ReadBytes(file);
        {
            eng::log::Capture log;
            auto prefs = PreferenceStore::OpenOrReplace(file);
            auto aside = ScratchDir::Named(dir.Path(), "prefs.db.damaged-");
            // Side files may have been moved along with the database, so the main file is the one
            // without their endings.
            auto main = std::find_if(aside.begin(), aside.end(), [](const auto& p) {
                return !p.string().ends_with("-wal") && !p.string().ends_with("-shm");
            });
            ASSERT_NE(main, aside.end());
            EXPECT_EQ(ScratchDir::ReadBytes(*main), damaged);
            EXPECT_TRUE(log.Contains(main->string(), eng::log::Level::Error));
            EXPECT_TRUE(log.Contains(file.string(), eng::log::Level::Error));
            // Differs from the 1234 that Fill stored, so reading 75 later proves that the value
            // came from the fresh store.
            prefs->SetInt("ZAV_SDK_cash_amount", 75);
            EXPECT_TRUE(prefs->Save()) << "the fresh store persists";
        }
        eng::log::Capture log;
        auto again = PreferenceStore::OpenOrReplace(file);
        EXPECT_EQ(again->GetInt("ZAV_SDK_cash_amount"), 75) << "what was collected after the damage is kept";
        auto aside = ScratchDir::Named(dir.Path(), "prefs.db");
        // The listing also takes in the live database, so only names containing "damaged" are kept
        // for the count.
        std::erase_if(aside, [&](const auto& p) { return p.filename().string().find("damaged") == std::string::npos; });
        // Comparing the name pointers is enough here, because c refers to an element of cases
        // itself. The case with a log expects two files, the database and its log; the others
        // expect one.
        EXPECT_EQ(aside.size(), c.name == cases[1].name ? 2u : 1u) << "nothing more is moved on the next start";
        if (c.name == cases[1].name) {
            // Looks for the log by its content, so the test does not depend on the name it was
            // given.
            const bool logKept = std::any_of(aside.begin(), aside.end(), [](const auto& p) {
                return ScratchDir::ReadBytes(p) == std::string(5000, '\x33');
            });
            EXPECT_TRUE(logKept) << "the damaged file's log is kept too";
        }
        EXPECT_TRUE(log.Lines().empty());
    }
    eng::SaveState::Main().Reset();
}

TEST(PreferenceStore, AFileOnAReadOnlyDiskIsPlayedOnInMemory) {
    SmallDisk disk(1 << 20);
    // Without a usable disk the test is skipped, not failed.
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    auto file = disk / "prefs.db";
    {
        PreferenceStore prefs(file);
        Fill(prefs);
        ASSERT_TRUE(prefs.Save());
    }
    ASSERT_TRUE(disk.SetReadOnly(true));
    // Clears what earlier tests may have left, so the state checked below comes from this opening.
    eng::SaveState::Main().Reset();
    {
        auto prefs = PreferenceStore::OpenOrReplace(file);
        ExpectFilled(*prefs);
        EXPECT_FALSE(eng::SaveState::Main().Saving());
        // The saved values could still be read from the disk; from here on changes live in memory
        // only, and Save reports false.
        prefs->SetInt("ZAV_SDK_cash_amount", 99);
        EXPECT_EQ(prefs->GetInt("ZAV_SDK_cash_amount"), 99);
        EXPECT_FALSE(prefs->Save());
    }
    // Makes the disk writable again before it is torn down, and the shared state is then reset for
    // the tests that follow.
    ASSERT_TRUE(disk.SetReadOnly(false));
    eng::SaveState::Main().Reset();
}
