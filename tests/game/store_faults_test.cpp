// The player's stores on a damaged, full or read-only disk: nothing the player did is lost
// without a trace, and the game plays on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include "engine/NestedBson.h"
#include "engine/ScratchDir.h"
#include "engine/SmallDisk.h"
#include "engine/core/Log.h"
#include "engine/store/SaveState.h"
#include "engine/store/SqliteFile.h"
#include "progress/GlobalController.h"
#include "progress/LevelController.h"
#include "progress/SaveFile.h"
#include "spine_Fixture.h"

namespace fs = std::filesystem;
using game::LevelData;

namespace {

// Overwrites the stored bytes of record 1 through plain SQLite, past the store and its mapper, so
// that a test can plant a body the game would not write itself. The record must exist already: an
// UPDATE that matches no row also ends in SQLITE_DONE. The ASSERTs leave just this helper, not the
// test that calls it.
void StoreBody(const fs::path& db, const std::string& body) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, "UPDATE documents SET body = ? WHERE collection = 'LevelData' AND id = 1",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    // SQLITE_STATIC makes SQLite use the bytes in place without a copy; that holds because body
    // outlives the statement, which is finalized below.
    sqlite3_bind_blob(stmt, 1, body.data(), int(body.size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
}

// Counts the error lines that contain the text, reading Lines() and Levels() by the same index.
// Each match adds one, as a true bool counts as 1.
int ErrorLinesWith(const eng::log::Capture& log, const std::string& text) {
    int n = 0;
    for (size_t i = 0; i < log.Lines().size(); ++i)
        n += log.Levels()[i] == eng::log::Level::Error && log.Lines()[i].find(text) != std::string::npos;
    return n;
}

class StoreFaultsTest : public spine_test::DataDirTest {
protected:
    void TearDown() override {
        // Main() is shared by the whole process, so a failure noted by one test would otherwise
        // still stand in the next.
        eng::SaveState::Main().Reset();
        spine_test::DataDirTest::TearDown();
    }
};

}  // namespace

TEST_F(StoreFaultsTest, AnUnreadableRecordIsKeptBesideTheDatabaseBeforeItIsReplaced) {
    struct Case {
        const char* name;
        std::string body;  // empty: a field repair instead of a raw body
    };
    // The third body gives its length, 11, because it holds zero bytes: built from the bare
    // literal, the string would stop at the first of them and keep a single byte.
    const Case cases[] = {
        {"nested 50,000 deep", NestedBson(50000, '\x04', "Data")},
        {"nested one level too deep", NestedBson(65, '\x04', "Data")},
        {"not BSON", std::string("\x0b\x00\x00\x00\xde\xad\xbe\xef\x00\x00\x00", 11)},
        {"a bad field", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        linkfall_test::TempDir dir;
        ASSERT_TRUE(eng::Platform::SetDataDir(dir.Path()));
        fs::path db = dir.Path() / "Data.db";
        {
            // The level-up stores level 2, so the level 1 expected later cannot come from the
            // stored record. The scope closes the store before the record is tampered with.
            auto store = OpenStore();
            game::LevelController level(*store);
            level.LevelUp();
        }
        std::string found;
        if (!c.body.empty()) {
            StoreBody(db, c.body);
            found = c.body;
        } else {
            // A well-formed document with one value out of range. Update does the encoding here,
            // so the bytes to compare with are read back raw from the database.
            auto store = OpenStore();
            eng::Json document = game::BsonMapper().ToJson<eng::Json>(LevelData{});
            document.erase("Id");
            document["Level"] = -5;
            store->Db().Update("LevelData", 1, document);
            found = *store->Db().RawById("LevelData", 1);
        }

        // Capturing starts before the store opens, so that whatever is logged while opening and
        // while loading the record is counted.
        eng::log::Capture log;
        auto store = OpenStore();
        game::LevelController level(*store);
        EXPECT_EQ(level.Record().Level, 1) << "started from the defaults or repaired";
        auto copies = ScratchDir::Named(dir.Path(), "Data.db.LevelData-1.damaged-");
        // An ASSERT, since copies[0] is read next and must exist.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(spine_test::ReadBytes(copies[0]), found) << "the record's bytes as they were found";
        EXPECT_EQ(ErrorLinesWith(log, copies[0].string()), 1) << "the log names the copy";
        EXPECT_TRUE(ScratchDir::Named(dir.Path(), "Data.db.damaged-").empty()) << "the database itself is healthy";
    }
}

TEST_F(StoreFaultsTest, AReadOnlyDataFolderPlaysOnInMemory) {
    struct Case {
        const char* name;
        bool saved;  // a game was saved there before
        bool full;   // the disk is full instead of read-only
    };
    for (Case c : {Case{"first run", false, false}, Case{"a saved game", true, false},
                   Case{"a saved game on a full disk", true, true}}) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(1 << 20);
        // A skip leaves the whole test, the remaining cases included.
        if (!disk.Ready()) GTEST_SKIP() << disk.Why();
        ASSERT_TRUE(eng::Platform::SetDataDir(disk.Path()));
        // Six level-ups from level 1 store level 7, the number expected below. The scope closes
        // this store while the disk can still be written.
        if (c.saved) {
            auto store = OpenStore();
            game::LevelController level(*store);
            for (int i = 0; i < 6; ++i) level.LevelUp();
        }
        if (c.full)
            disk.Fill();
        else
            ASSERT_TRUE(disk.SetReadOnly(true));
        // Clears the failure the previous case left behind; the single error line expected below
        // is a new one for each case.
        eng::SaveState::Main().Reset();

        eng::log::Capture log;
        // Opened by hand, as the result of Open is itself under test: it has to be false even
        // though the disk takes no writes.
        game::WriteableManager store;
        EXPECT_FALSE(store.Open()) << "the game starts";
        game::LevelController level(store);
        game::GlobalController global(store);
        EXPECT_EQ(level.Record().Level, c.saved ? 7 : 1) << "what the disk holds is played on";
        // Five times 10 gives the score of 50 expected below. With the mute switch that makes six
        // changes across two records, against one error line.
        for (int i = 0; i < 5; ++i) level.AddScore(10);
        global.SetMute(true);
        EXPECT_EQ(level.Record().Score, 50);
        EXPECT_FALSE(eng::SaveState::Main().Saving());
        EXPECT_EQ(ErrorLinesWith(log, "Data.db: cannot save"), 1) << "said once, not once per save";
        EXPECT_EQ(store.Db().FindById("LevelData", 1)->at("Score"), 50) << "kept in memory";
        // The file to import lies in a folder of its own, because the disk under test cannot take
        // it. The import has to fail on writing the result, not on reading its source.
        linkfall_test::TempDir elsewhere;
        spine_test::WriteBytes(elsewhere / "save.json", R"({"LevelData": {"Level": 3}})");
        auto refused = game::SaveFile::Import(elsewhere / "save.json");
        ASSERT_TRUE(refused) << "an import that cannot reach the disk is not reported as done";
        EXPECT_NE(refused->find("cannot be written"), std::string::npos) << *refused;
        disk.Free();
        store.Quit();
        ASSERT_TRUE(disk.SetReadOnly(false));
    }
}

TEST_F(StoreFaultsTest, AFullDiskKeepsProgressUntilThereIsRoomAndSaysSoOnce) {
    SmallDisk disk(1 << 20);
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    ASSERT_TRUE(eng::Platform::SetDataDir(disk.Path()));
    {
        // Both records exist; closing folds the log in and removes it, so the next write needs room
        // for a new one. (A log that had its room keeps saving on a full disk: it never grows
        // past a few pages and is written over from its start after each checkpoint.)
        auto first = OpenStore();
        game::LevelController level(*first);
        game::GlobalController global(*first);
    }
    std::vector<bool> changes;
    // The listener is registered under this and writes to the local list, so it has to be
    // forgotten before the list goes out of scope. It starts after the first store has closed and
    // hears the second one alone.
    eng::SaveState::Main().Listen(this, [&](bool saving) { changes.push_back(saving); });

    auto store = OpenStore();
    game::LevelController level(*store);
    game::GlobalController global(*store);
    // The disk fills up after the store has opened, so it is the saves that meet the lack of room
    // and not the opening.
    disk.Fill();
    eng::log::Capture log;
    for (int i = 0; i < 40; ++i) level.AddScore(1);
    EXPECT_FALSE(eng::SaveState::Main().Saving());
    EXPECT_EQ(changes, std::vector<bool>{false}) << "the player hears once";
    EXPECT_EQ(ErrorLinesWith(log, "Data.db: cannot save"), 1) << "and the log once";
    std::error_code ec;
    // With an error code file_size does not throw but returns the largest possible value, so a
    // missing log fails this check too and the message tells why.
    EXPECT_LE(fs::file_size(disk / "Data.db-wal", ec), size_t(eng::SqliteFile::kLogSizeLimit)) << ec.message();

    disk.Free();
    global.SetMute(true);  // another record's save carries the level's along
    EXPECT_TRUE(eng::SaveState::Main().Saving());
    EXPECT_EQ(changes, (std::vector<bool>{false, true})) << "and again when it saves";
    EXPECT_TRUE(log.Contains("Data.db: saving again"));
    // Closing the store first makes the next one read what reached the disk. The score of 40 then
    // shows that all forty single points, scored while nothing could be saved, were written in the
    // end.
    store.reset();
    auto reopened = OpenStore();
    EXPECT_EQ(game::LevelController(*reopened).Record().Score, 40);
    EXPECT_TRUE(game::GlobalController(*reopened).Record().Mute);
    eng::SaveState::Main().Forget(this);
}

// Plays the game as a whole instead of single controllers. The data folder is handed over on the
// command line, so no data fixture is needed, and the fixed seed and time step keep the run
// repeatable.
TEST(StoreFaultsRun, TheGamePlaysOnAReadOnlyDataFolder) {
    SmallDisk disk(1 << 20);
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    ASSERT_TRUE(disk.SetReadOnly(true));
    linkfall_test::TempDir scratch;
    auto result = linkfall_test::RunLinkfall({"--headless", "--no-render", "--fixed-dt", "16", "--seed", "7",
                                              "--data-dir", disk.Path().string(), "--autoplay", "3", "--frames",
                                              "5000"},
                                             scratch.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    // The exit status does not tell whether moves were made or saving was given up, so both are
    // looked for in the log.
    EXPECT_NE(result.err.find("autoplay: done after 3 of 3 moves"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("progress is kept in memory"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("-->"), std::string::npos) << "no service failed to start: " << result.err;
    ASSERT_TRUE(disk.SetReadOnly(false));
}
