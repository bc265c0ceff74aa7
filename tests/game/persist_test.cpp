/*
 * Tests how the level and global records are saved and read back, down to the bytes in the SQLite
 * file. Stores are opened, closed and opened again in a scratch data folder to imitate a restart,
 * and some tests damage the file or single fields in between. The rule throughout is that bad
 * content costs as little as possible: one field falls back alone, an undecodable document becomes
 * the defaults, and an unusable file is moved aside. A file that is merely locked is reported and
 * left in place. Further tests cover the service providers, the packaged read-only data, checks on
 * encoded documents, transactions and heap use when saving.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <random>

#include "engine/HeapCount.h"
#include "engine/core/Log.h"
#include "plugins/persist/ReadOnlyManager.h"
#include "plugins/persist/ReadOnlyProvider.h"
#include "plugins/persist/WriteableProvider.h"
#include "progress/GlobalController.h"
#include "progress/LevelController.h"
#include "spine_Fixture.h"

namespace fs = std::filesystem;
using game::GlobalData;
using game::LevelData;

namespace {

// The (BSON type, name) of each top-level field of the stored document, read from the file itself.
std::vector<std::pair<int, std::string>> StoredFields(const fs::path& db, const char* collection) {
    sqlite3* handle = nullptr;
    // Uses its own SQLite connection, so the result does not depend on the store or mapper under
    // test.
    EXPECT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle, "SELECT body FROM documents WHERE collection = ? AND id = 1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, collection, -1, SQLITE_TRANSIENT);
    std::vector<std::pair<int, std::string>> fields;
    // With no such document the list stays empty, and the caller's comparison fails.
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 0));
        // A BSON document starts with its total length in four bytes, so the first field begins at
        // offset 4.
        size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt, 0)), at = 4;
        // Copied byte by byte because values in BSON are not aligned. BSON is little-endian, so
        // this relies on a little-endian machine.
        auto int32At = [&](size_t i) { int32_t v; std::memcpy(&v, p + i, 4); return static_cast<size_t>(v); };
        // A zero byte where a type is expected marks the end of the document.
        while (at < size && p[at] != 0) {
            int type = p[at++];
            std::string name(reinterpret_cast<const char*>(p + at));
            // Steps over the name and its closing zero byte, to the start of the value.
            at += name.size() + 1;
            fields.emplace_back(type, name);
            switch (type) {
                // Doubles and 64-bit integers both take eight bytes.
                case 0x01: case 0x12: at += 8; break;
                case 0x10: at += 4; break;
                case 0x08: at += 1; break;
                // Null has a type and a name but no value bytes.
                case 0x0A: break;
                // Embedded documents and arrays begin with their own length, which includes those
                // four bytes, so adding it skips the whole value.
                case 0x03: case 0x04: at += int32At(at); break;
                // Without the type's size the next field can't be located, so the walk has to stop
                // here.
                default: ADD_FAILURE() << "unexpected BSON type " << type; return fields;
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return fields;
}

void Execute(const fs::path& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    char* error = nullptr;
    // The error text is null on success, and streaming a null char pointer must be avoided.
    EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(handle);
}

// A record unlike the defaults, so a field lost on the way to disk or back can't pass by falling
// back to its default. It also has to be valid, because the repair tests damage one field of it
// and expect the others to survive.
LevelData AllNonDefaultLevel() {
    LevelData r;
    r.Level = 57;
    r.LevelStep = 38;
    r.Score = 123456.75;
    r.MinValue = 3;
    r.MaxValue = 9;
    r.Multiple = 6;
    // Cell 24 is then set to 867, the largest value that loads without repair; 868 is cleared.
    r.Data = std::vector<int32_t>(25, 8);
    (*r.Data)[24] = 867;
    r.NodeStateS = std::vector<int32_t>(25, 0);
    (*r.NodeStateS)[3] = 2;
    (*r.NodeStateS)[4] = 1;
    r.ShufflePropCount = 1;
    r.FilterPropCount = 2;
    r.DoublePropCount = 3;
    r.MultiplePropCount = 4;
    return r;
}

GlobalData AllNonDefaultGlobal() {
    GlobalData g;
    g.Mute = true;
    g.Dark = false;
    g.FirstEntry = false;
    g.MaxValue = 17;
    g.ZeroDay = 1700000000;
    // Progress2 and Progress4 stay unset, so two neighbouring flags mixed up by the mapper would
    // show.
    g.Progress1 = g.Progress3 = g.Progress5 = true;
    g.PropDoubleNum = 1;
    g.PropShuffleNum = 2;
    g.PropFilterNum = 3;
    g.PropMultipleNum = 4;
    g.NonePPStep = 3;
    return g;
}

class PersistTest : public spine_test::DataDirTest {};

}  // namespace

TEST_F(PersistTest, FirstRunCreatesTheFileWithBothDefaultRecords) {
    ASSERT_FALSE(fs::exists(DbPath()));
    auto store = OpenStore();
    EXPECT_TRUE(fs::exists(DbPath()));
    game::Collection<LevelData> probe;
    // Opening creates the file but no collections. Each controller adds its own record when it is
    // built.
    EXPECT_FALSE(store->GetCollection("LevelData", probe));
    game::GlobalController global(*store);
    game::LevelController level(*store);
    EXPECT_EQ(store->GetCollectionNames(), (std::vector<std::string>{"GlobalData", "LevelData"}));
    EXPECT_TRUE(store->GetCollection("LevelData", probe));
    std::vector<game::FieldIssue> repairs;
    // The read reports fields it had to repair. An empty list shows that the defaults themselves
    // pass the checks.
    EXPECT_EQ(probe.FindById(1, repairs), LevelData{});
    EXPECT_TRUE(repairs.empty());
}

TEST_F(PersistTest, DocumentsKeepTheDeclaredFieldsAndBsonTypes) {
    {
        // The inner block closes the store, so the file is read as a finished run leaves it.
        auto store = OpenStore();
        game::GlobalController global(*store);
        game::LevelController level(*store);
    }
    using F = std::vector<std::pair<int, std::string>>;
    // Order, names and types are all compared, so reordering the declared fields or widening an
    // integer fails here.
    EXPECT_EQ(StoredFields(DbPath(), "GlobalData"),
              (F{{0x10, "_id"}, {0x08, "Mute"}, {0x08, "Dark"}, {0x08, "FirstEntry"}, {0x10, "MaxValue"},
                 {0x12, "ZeroDay"}, {0x08, "Progress1"}, {0x08, "Progress2"}, {0x08, "Progress3"},
                 {0x08, "Progress4"}, {0x08, "Progress5"}, {0x10, "PropDoubleNum"}, {0x10, "PropShuffleNum"},
                 {0x10, "PropFilterNum"}, {0x10, "PropMultipleNum"}, {0x10, "NonePPStep"}}));
    F level{{0x10, "_id"}, {0x10, "Level"}, {0x10, "LevelStep"}, {0x01, "Score"}, {0x10, "MinValue"},
            {0x10, "MaxValue"}, {0x10, "Multiple"}, {0x0A, "Data"}, {0x0A, "NodeStateS"},
            {0x10, "ShufflePropCount"}, {0x10, "FilterPropCount"}, {0x10, "DoublePropCount"},
            {0x10, "MultiplePropCount"}};
    EXPECT_EQ(StoredFields(DbPath(), "LevelData"), level);
    {
        auto store = OpenStore();
        game::LevelController controller(*store);
        std::vector<int> states;
        controller.GetData(states);
    }
    // Entries 7 and 8 are Data and NodeStateS. They are null until the board is dealt and arrays
    // from then on; nothing else changes type.
    level[7].first = level[8].first = 0x04;
    EXPECT_EQ(StoredFields(DbPath(), "LevelData"), level);
}

TEST_F(PersistTest, SecondRunReadsEveryFieldAsLastWritten) {
    {
        auto store = OpenStore();
        game::Collection<LevelData> levels;
        game::Collection<GlobalData> globals;
        // The result is ignored: it is false for a collection that doesn't exist yet, but the
        // handle can still be used to insert.
        store->GetCollection("LevelData", levels);
        store->GetCollection("GlobalData", globals);
        levels.Insert(AllNonDefaultLevel());
        globals.Insert(AllNonDefaultGlobal());
    }
    // Starts after the writing run, so only messages from reading back are counted.
    eng::log::Capture log;
    auto store = OpenStore();
    game::LevelController level(*store);
    game::GlobalController global(*store);
    EXPECT_EQ(level.Record(), AllNonDefaultLevel());
    EXPECT_EQ(global.Record(), AllNonDefaultGlobal());
    // The text after the check is evaluated only when it fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(PersistTest, ACollectionWithoutDocumentOneCountsAsMissing) {
    {
        auto store = OpenStore();
        // The services keep their record under ID 1, so a document with ID 2 must not be taken for
        // it.
        store->Db().Insert("LevelData", 2, eng::Json{{"Level", 40}});
    }
    auto store = OpenStore();
    game::LevelController level(*store);
    EXPECT_EQ(level.Record(), LevelData{});
    ASSERT_TRUE(store->Db().FindById("LevelData", 1));
    // Adding the default record must leave the other document as it was.
    EXPECT_EQ((*store->Db().FindById("LevelData", 2))["Level"], 40);
}

TEST_F(PersistTest, AnUnusableFileIsMovedAsideAndPlayStartsFresh) {
    // A fixed seed gives the same noise on each run.
    std::mt19937 gen(5);
    std::string noise(8192, '\0');
    for (char& c : noise) c = static_cast<char>(gen());
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases{
        {"random bytes", [&](const fs::path& p) { spine_test::WriteBytes(p, noise); }},
        {"random bytes with a stale log", [&](const fs::path& p) {
             // The side file belongs to no valid database; the fresh one must not pick it up as
             // its own log.
             spine_test::WriteBytes(p, noise);
             spine_test::WriteBytes(p.string() + "-wal", noise.substr(0, 4096));
         }},
        {"a database of another program", [](const fs::path& p) { Execute(p, "CREATE TABLE t(x); INSERT INTO t VALUES(1);"); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        linkfall_test::TempDir dir;
        // The data folder is a global setting, and each case needs an empty one so that exactly
        // one moved file can be expected.
        ASSERT_TRUE(eng::Platform::SetDataDir(dir.Path()));
        fs::path db = dir.Path() / "Data.db";
        c.make(db);
        // Noted before opening, since opening may remove or replace the log.
        bool hadLog = fs::exists(db.string() + "-wal");
        // Stays empty for the folder case, which has no bytes to compare.
        std::string original = fs::is_regular_file(db) ? spine_test::ReadBytes(db) : "";

        eng::log::Capture log;
        auto store = OpenStore();
        std::vector<fs::path> aside;
        // The log and shared-memory files may be moved along with the database, so only the main
        // file is counted.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with("Data.db.damaged-") &&
                !entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm"))
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u) << c.name;
        // Moving aside must keep the content unchanged, so that it can still be examined or
        // rescued.
        if (!original.empty()) {
            EXPECT_EQ(spine_test::ReadBytes(aside[0]), original) << c.name;
        }
        if (hadLog) {  // SQLite may drop an unreadable log itself; it must not stay beside the fresh file
            fs::path wal = db.string() + "-wal";
            // A log beside the new database is fine if it is a new one; only the old noise must be
            // gone.
            EXPECT_TRUE(!fs::exists(wal) || spine_test::ReadBytes(wal) != noise.substr(0, 4096)) << c.name;
        }
        // What follows the prefix has to be ten characters long.
        std::string stamp = aside[0].filename().string().substr(std::strlen("Data.db.damaged-"));
        EXPECT_EQ(stamp.size(), 10u) << c.name << ": " << stamp;
        bool named = false;
        // One error line must name both the old path and the new one, so a reader of the log can
        // find the moved file.
        for (size_t i = 0; i < log.Lines().size(); ++i)
            named |= log.Levels()[i] == eng::log::Level::Error && log.Lines()[i].find(db.string()) != std::string::npos &&
                     log.Lines()[i].find(aside[0].string()) != std::string::npos;
        EXPECT_TRUE(named) << c.name;

        // The store that replaced the file must be fully usable, so both services are started on
        // it.
        game::LevelController level(*store);
        game::GlobalController global(*store);
        EXPECT_EQ(level.Record(), LevelData{}) << c.name;
        EXPECT_EQ(global.Record(), GlobalData{}) << c.name;
    }
}

TEST_F(PersistTest, ADatabaseLockedByAnotherWriterIsReportedAndLeftAlone) {
    { OpenStore(); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    // Exclusive locking keeps other connections out even for reading, so the open below can't
    // succeed.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    std::string before = spine_test::ReadBytes(DbPath());

    // Opened by hand here, because the test needs the returned error.
    game::WriteableManager store;
    auto error = store.Open();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 404);
    EXPECT_EQ(error->message, "WriteableManager Error not found " + DbPath().string());
    // After a failed open there is no database to hand out, so access throws.
    EXPECT_THROW(store.Db(), std::runtime_error);
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Compared only once the other connection is closed and its lock released.
    EXPECT_EQ(spine_test::ReadBytes(DbPath()), before);
    // A lock says nothing about the content. Moving the file aside here would take a good save
    // away from its owner.
    for (const auto& entry : fs::directory_iterator(_dir.Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("Data.db.damaged-"));
}

namespace {

struct RepairCase {
    const char* name;
    // Applied to the stored document, while expect makes the matching change to the record that
    // should be loaded.
    std::function<void(eng::Json&)> damage;
    std::vector<const char*> fields;  // one log line per repaired field
    std::function<void(LevelData&)> expect;
};

}  // namespace

TEST_F(PersistTest, StoredLevelFieldsAreRepairedOneByOne) {
    // A wrong type or a missing number gives that field's default. A board of the wrong length or
    // type is dropped whole, but single bad cells are only set to 0, with one log line for the
    // field however many cells were bad. MinValue 10 against MaxValue 9 resets both ends to 1 and
    // 6, while a MinValue of 0 resets only itself and leaves 9 in place.
    const std::vector<RepairCase> cases{
        {"negative level", [](eng::Json& d) { d["Level"] = -3; }, {"LevelData.Level"}, [](LevelData& r) { r.Level = 1; }},
        {"level past 32 bits", [](eng::Json& d) { d["Level"] = int64_t(1) << 31; }, {"LevelData.Level"},
         [](LevelData& r) { r.Level = 1; }},
        {"level as text", [](eng::Json& d) { d["Level"] = "7"; }, {"LevelData.Level"}, [](LevelData& r) { r.Level = 1; }},
        {"multiple 0", [](eng::Json& d) { d["Multiple"] = 0; }, {"LevelData.Multiple"}, [](LevelData& r) { r.Multiple = 1; }},
        {"score as text", [](eng::Json& d) { d["Score"] = "lots"; }, {"LevelData.Score"}, [](LevelData& r) { r.Score = 0; }},
        {"missing level step", [](eng::Json& d) { d.erase("LevelStep"); }, {"LevelData.LevelStep"},
         [](LevelData& r) { r.LevelStep = 0; }},
        {"24-entry board", [](eng::Json& d) { d["Data"].erase(0); }, {"LevelData.Data"}, [](LevelData& r) { r.Data.reset(); }},
        {"board as a number", [](eng::Json& d) { d["Data"] = 5; }, {"LevelData.Data"}, [](LevelData& r) { r.Data.reset(); }},
        {"values out of range", [](eng::Json& d) { d["Data"][2] = 868; d["Data"][9] = -1; }, {"LevelData.Data"},
         [](LevelData& r) { (*r.Data)[2] = 0; (*r.Data)[9] = 0; }},
        {"kind 3", [](eng::Json& d) { d["NodeStateS"][3] = 3; }, {"LevelData.NodeStateS"},
         [](LevelData& r) { (*r.NodeStateS)[3] = 0; }},
        {"kinds of 26", [](eng::Json& d) { d["NodeStateS"].push_back(0); }, {"LevelData.NodeStateS"},
         [](LevelData& r) { r.NodeStateS.reset(); }},
        {"range upside down", [](eng::Json& d) { d["MinValue"] = 10; }, {"LevelData.MinValue", "LevelData.MaxValue"},
         [](LevelData& r) { r.MinValue = 1; r.MaxValue = 6; }},
        {"range from 0", [](eng::Json& d) { d["MinValue"] = 0; }, {"LevelData.MinValue"}, [](LevelData& r) { r.MinValue = 1; }},
        {"range past the labels", [](eng::Json& d) { d["MaxValue"] = 869; }, {"LevelData.MaxValue"},
         [](LevelData& r) { r.MaxValue = 6; }},
    };
    for (const RepairCase& c : cases) {
        linkfall_test::TempDir dir;
        ASSERT_TRUE(eng::Platform::SetDataDir(dir.Path()));
        eng::Json document = game::BsonMapper().ToJson<eng::Json>(AllNonDefaultLevel());
        // The ID is given to Insert separately and is stored as _id, so the mapped Id must not go
        // in as an extra field.
        document.erase("Id");
        c.damage(document);
        { OpenStore()->Db().Insert("LevelData", 1, document); }

        // Starts from the undamaged record, so the comparison also proves that the other fields
        // were left alone.
        LevelData expected = AllNonDefaultLevel();
        c.expect(expected);
        eng::log::Capture log;
        {
            auto store = OpenStore();
            game::LevelController level(*store);
            EXPECT_EQ(level.Record(), expected) << c.name;
        }
        // An exact count: a repair that also complained about a healthy field would fail here.
        ASSERT_EQ(log.Lines().size(), c.fields.size()) << c.name;
        for (size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_NE(log.Lines()[i].find(c.fields[i]), std::string::npos) << c.name << ": " << log.Lines()[i];
            EXPECT_EQ(log.Levels()[i], eng::log::Level::Error);
        }
        // The second load must be silent. A repair kept only in memory would be reported again on
        // each start.
        log.Clear();
        auto store = OpenStore();
        game::LevelController again(*store);
        EXPECT_EQ(again.Record(), expected) << c.name << ": the repair was written back";
        EXPECT_TRUE(log.Lines().empty()) << c.name;
        std::vector<int> states;
        // Reading the board fills cleared cells and deals dropped arrays, so after any of these
        // repairs it is playable.
        std::vector<int> values = again.GetData(states);
        for (int v : values) EXPECT_TRUE(v >= 1 && v <= 867) << c.name << ": " << v;
        for (int k : states) EXPECT_TRUE(k >= 0 && k <= 2) << c.name;
    }
}

TEST_F(PersistTest, StoredGlobalFieldsAreRepairedOneByOne) {
    {
        eng::Json document = game::BsonMapper().ToJson<eng::Json>(AllNonDefaultGlobal());
        document.erase("Id");
        document["ZeroDay"] = "tomorrow";
        // A number is not accepted as a boolean, so 1 becomes false instead of true.
        document["Mute"] = 1;
        document.erase("NonePPStep");
        OpenStore()->Db().Insert("GlobalData", 1, document);
    }
    GlobalData expected = AllNonDefaultGlobal();
    expected.ZeroDay = 0;
    expected.Mute = false;
    expected.NonePPStep = 0;
    eng::log::Capture log;
    auto store = OpenStore();
    game::GlobalController global(*store);
    EXPECT_EQ(global.Record(), expected);
    // The lines follow the declared field order and not the order of damage above: Mute comes
    // before ZeroDay.
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_NE(log.Lines()[0].find("GlobalData.Mute"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[1].find("GlobalData.ZeroDay"), std::string::npos) << log.Lines()[1];
    EXPECT_NE(log.Lines()[2].find("GlobalData.NonePPStep: missing"), std::string::npos) << log.Lines()[2];
}

TEST_F(PersistTest, ADocumentThatCannotBeDecodedStartsFromTheDefaults) {
    {
        auto store = OpenStore();
        game::LevelController level(*store);
        // Moves the record away from the defaults, otherwise finding the defaults later would
        // prove nothing.
        level.LevelUp();
    }
    // The row and its ID remain and only the body is spoiled, so the document is found but can't
    // be decoded.
    Execute(DbPath(), "UPDATE documents SET body = x'0badf00d' WHERE collection = 'LevelData'");
    eng::log::Capture log;
    auto store = OpenStore();
    game::LevelController level(*store);
    EXPECT_EQ(level.Record(), LevelData{});
    EXPECT_TRUE(log.Contains("LevelData", eng::log::Level::Error));
    // Reads what the first controller left in the store, which must now be a valid record.
    game::LevelController again(*store);
    EXPECT_EQ(again.Record(), LevelData{});
}

TEST_F(PersistTest, WriteableProviderOpensTheStoreBeforeServicesAndClosesItLast) {
    eng::ServiceRegistry registry;
    registry.AddProvider(std::make_unique<game::WriteableProvider>());
    std::vector<std::string> failures;
    registry.OnStartFailure([&](const std::string& name, std::exception_ptr e) {
        failures.push_back(name + " --> " + eng::ServiceRegistry::ErrorText(e));
    });
    eng::Task<> run = registry.RunAsync();
    // Starting finishes without waiting, so the services can be fetched on the next lines.
    ASSERT_TRUE(run.Done());
    EXPECT_TRUE(failures.empty());
    game::IWriteable& store = registry.Get<game::IWriteable>();
    // Both interfaces must lead to the same object. Two separate stores would mean two connections
    // to one file.
    EXPECT_EQ(&dynamic_cast<game::IWriteableInternal&>(store), &registry.Get<game::IWriteableInternal>());
    // This write makes SQLite create the log that the next check looks for.
    EXPECT_NO_THROW(store.Db().Insert("Scratch", 1, eng::Json::object()));
    EXPECT_TRUE(fs::exists(DbPath().string() + "-wal"));
    registry.Close();
    // SQLite removes the log when the last connection closes cleanly, so a file left behind would
    // mean that some connection is still open.
    EXPECT_FALSE(fs::exists(DbPath().string() + "-wal")) << "the last connection closed and checkpointed";
}

TEST_F(PersistTest, AFailedOpenReachesTheStartFailureCallback) {
    { OpenStore(); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    // Held until after the registry's block has ended, so the lock covers the whole attempt to
    // start.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::string> failures;
    {
        eng::ServiceRegistry registry;
        registry.AddProvider(std::make_unique<game::WriteableProvider>());
        registry.OnStartFailure([&](const std::string& name, std::exception_ptr e) {
            failures.push_back(name + " --> " + eng::ServiceRegistry::ErrorText(e));
        });
        // The failure arrives through the callback and is not thrown out of this call.
        eng::Task<> run = registry.RunAsync();
    }
    sqlite3_close(other);
    ASSERT_EQ(failures.size(), 1u);
    // The service name comes first, then the store's message with the error code in brackets.
    EXPECT_EQ(failures[0], "Game.Plugins.WriteableManager --> WriteableManager Error not found " + DbPath().string() +
                               " (404)");
}

TEST_F(PersistTest, ReadOnlyStoreReadsAPrivateCopyOfThePackagedFile) {
    linkfall_test::TempDir assets;
    // A global setting, cleared again at the end of the test so that it doesn't point later tests
    // at this folder.
    eng::Platform::SetAssetsDir(assets.Path());
    {
        game::ReadOnlyManager missing;
        eng::log::Capture log;
        // A missing packaged file is not fatal: the start reports false and logs it, and only a
        // later use of the database throws.
        EXPECT_FALSE(spine_test::Completed(missing.Start()));
        EXPECT_THROW(missing.Db(), std::runtime_error);
        EXPECT_TRUE(log.Contains("no packaged database"));
    }
    {
        // The block closes this store before the file is used as the packaged one.
        eng::DocumentStore packaged(assets.Path() / "Data.db");
        packaged.Insert("LevelData", 1, eng::Json{{"Level", 3}});
    }
    // Leaves the database file alone in the folder, so a log found there at the end can only come
    // from the read-only store.
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(assets.Path().string() + "/Data.db" + suffix);
    std::string bytes = spine_test::ReadBytes(assets.Path() / "Data.db");

    eng::ServiceRegistry registry;
    registry.AddProvider(std::make_unique<game::ReadOnlyProvider>());
    eng::Task<> run = registry.RunAsync();
    game::IReadOnly& store = registry.Get<game::IReadOnly>();
    EXPECT_EQ(store.GetCollectionNames(), std::vector<std::string>{"LevelData"});
    EXPECT_EQ((*store.Db().FindById("LevelData", 1))["Level"], 3);
    // Writing is possible but goes to the copy. The byte comparison below shows that the packaged
    // file is unaffected.
    store.Db().Insert("Scratch", 1, eng::Json::object());
    registry.Close();
    EXPECT_EQ(spine_test::ReadBytes(assets.Path() / "Data.db"), bytes);
    EXPECT_FALSE(fs::exists(assets.Path().string() + "/Data.db-wal"));
    eng::Platform::SetAssetsDir({});
}

// The board is stored after every move: once the first saves have run, a save costs no heap
// allocation (the record's encoding nor SQLite's work), and the last board is what reads back.
TEST_F(PersistTest, SavingTheBoardOfEveryMoveAllocatesNothingOnceWarm) {
    // With no working counter a result of zero would mean nothing, so the test is skipped.
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    auto store = OpenStore();
    // Allocated before counting begins; the moves below only overwrite elements.
    std::vector<int> data(25, 2), state(25, 0);
    {
        game::LevelController level(*store);
        auto play = [&](int moves) {
            for (int i = 0; i < moves; ++i) {
                data[size_t(i % 25)] = 2 << (i % 7);
                // Since 7 and 25 share no factor, the changed cell visits all 25 positions in 25
                // moves.
                state[size_t((i * 7) % 25)] = i % 3;
                level.SaveMatrix(data, state);
            }
        };
        // The first saves may allocate, for example for buffers and prepared statements that are
        // then kept.
        play(4);
        // Zero for all forty saves together, so even a rare allocation is caught.
        EXPECT_EQ(HeapCount::Of([&] { play(40); }), 0u);
    }
    game::LevelController reopened(*store);
    // Rules out a save that is free of allocations because it skipped the write.
    EXPECT_EQ(reopened.Record().Data, data);
    EXPECT_EQ(reopened.Record().NodeStateS, state);
}

TEST_F(PersistTest, EncodedDocumentsAreCheckedBeforeTheyAreStored) {
    auto store = OpenStore();
    eng::DocumentStore& db = store->Db();
    std::vector<uint8_t> good = game::BsonWriter().Int32("_id", 1).Int64("ZeroDay", 5).Finish();
    std::vector<uint8_t> otherId = game::BsonWriter().Int32("_id", 2).Finish();
    std::vector<uint8_t> noId = game::BsonWriter().Bool("Mute", true).Finish();
    // Three bytes short, so the length at the front no longer matches and the end marker is
    // missing.
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    for (const auto* bad : {&otherId, &noId, &cut}) {
        try {
            // Each document must carry the _id it is stored under; a different one, none at all,
            // or a cut document is refused.
            db.InsertBson("GlobalData", 1, *bad);
            ADD_FAILURE() << "stored a bad document";
        } catch (const eng::StoreError& e) {
            EXPECT_EQ(e.Kind(), eng::StoreErrorKind::BadDocument);
        }
    }
    // The check comes before any write, so not even an empty collection is left behind.
    EXPECT_FALSE(db.CollectionExists("GlobalData"));
    // An update does not insert: with no document 1 it returns false and the insert below is still
    // needed.
    EXPECT_FALSE(db.UpdateBson("GlobalData", 1, good));
    db.InsertBson("GlobalData", 1, good);
    EXPECT_EQ((*db.FindById("GlobalData", 1))["ZeroDay"], 5);
    EXPECT_EQ(StoredFields(DbPath(), "GlobalData"), (std::vector<std::pair<int, std::string>>{{0x10, "_id"}, {0x12, "ZeroDay"}}));
}

TEST_F(PersistTest, ATransactionStoresAllOfItsWritesOrNone) {
    auto store = OpenStore();
    eng::DocumentStore& db = store->Db();
    db.Insert("LevelData", 1, eng::Json{{"Level", 1}});
    struct Case { const char* name; bool fails; int level; bool global; };
    // The failing case must run first, as the completed one leaves GlobalData and level 9 behind.
    for (Case c : {Case{"a write that fails half way", true, 1, false}, Case{"a completed one", false, 9, true}}) {
        auto work = [&] {
            db.Update("LevelData", 1, eng::Json{{"Level", 9}});
            // Thrown between the two writes, so the update has already happened and has to be
            // undone.
            if (c.fails) throw eng::StoreError(eng::StoreErrorKind::Io, "disk full");
            db.Insert("GlobalData", 1, eng::Json{{"Dark", false}});
        };
        if (c.fails) EXPECT_THROW(db.InTransaction(work), eng::StoreError) << c.name;
        else EXPECT_NO_THROW(db.InTransaction(work)) << c.name;
        // A separate connection sees only committed data, so a half-done transaction can't pass
        // for a stored one.
        auto other = OpenStore();  // what a restart would read
        EXPECT_EQ((*other->Db().FindById("LevelData", 1))["Level"], c.level) << c.name;
        EXPECT_EQ(other->Db().CollectionExists("GlobalData"), c.global) << c.name;
    }
    // Nesting is refused with an error, which also has to end the outer transaction; the next
    // update would otherwise fail.
    EXPECT_THROW(db.InTransaction([&] { db.InTransaction([] {}); }), eng::StoreError);
    EXPECT_NO_THROW(db.Update("LevelData", 1, eng::Json{{"Level", 3}})) << "a refused nesting left a transaction open";
}
