/*
 * Checks that the store keeps what it was given, through reopening, refused writes, killed
 * processes and damaged files. Every test works in a ScratchDir of its own, and most write through
 * one DocumentStore, close it and open the file again, so that what they read has come from disk
 * and not from memory. To make states the store would not write itself, they change the file's
 * bytes, go through sqlite3 directly, or kill a forked child. Closing comes before such steps: a
 * store still open would hold a log and a lock beside the file being changed.
 */
#include "engine/store/DocumentStore.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "engine/HeapCount.h"
#include "engine/NestedBson.h"
#include "engine/ScratchDir.h"
#include "engine/core/Log.h"
#include "engine/store/SqliteFile.h"

using eng::DocumentStore;
using eng::Json;
using eng::StoreError;
using eng::StoreErrorKind;

namespace {

// Shaped like the level record: every BSON type the game stores, arrays still unset included.
Json LevelRecord(double score) {
    // 1 << 40 does not fit in 32 bits, so a store that narrowed integers would be caught. The
    // caller's score is the one field that differs between records, and so tells which write a
    // later read returns.
    return Json{{"Level", 12},
                {"LevelStep", 38},
                {"Score", score},
                {"ZeroDay", int64_t(1) << 40},
                {"FirstEntry", false},
                {"Name", "Zoë"},
                {"Data", Json::array({1, 2, 3, 4, 5})},
                {"NodeStateS", nullptr}};
}

// FindById returns the id inside the document even when Insert was given a record without one, so
// expected values need it added. The document is taken by value, which leaves the caller's record
// as it was.
Json WithId(Json document, int64_t id) {
    document["_id"] = id;
    return document;
}

// A file that opens by mistake is recorded as a failure here. The Io returned after it only
// satisfies the return type, and matches none of the kinds the callers expect.
StoreErrorKind KindOfOpen(const std::filesystem::path& file) {
    try {
        DocumentStore::Open(file);
    } catch (const StoreError& e) {
        return e.Kind();
    }
    ADD_FAILURE() << file << " opened";
    return StoreErrorKind::Io;
}

// Runs `action` in a child process that is killed the moment the action returns, as a crash would.
void RunThenKill(const std::function<void()>& action) {
    // The child gets a copy of the whole test process, so it must never return from this function:
    // it would go on to run the remaining tests a second time.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        try {
            action();
        } catch (...) {
            // _exit skips the exit handlers and the flushing of output buffers copied from the
            // parent, which would otherwise print the same text twice. An exception thus ends the
            // child with a plain exit code, which the parent's check for SIGKILL reports as a
            // failure.
            _exit(1);
        }
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A failed assertion here leaves only this helper, not the test that called it, which goes on
    // to its own checks.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed before the kill";
}

}  // namespace

TEST(DocumentStore, DocumentsSurviveReopenWithTheirTypes) {
    ScratchDir dir;
    auto file = dir / "Data.db";
    {
        auto store = DocumentStore::Open(file);
        EXPECT_FALSE(store->CollectionExists("LevelData"));
        // Looking in a collection that does not exist gives an empty result and not an exception,
        // the same as a missing id in one that does.
        EXPECT_FALSE(store->FindById("LevelData", 1));
        store->Insert("LevelData", 1, LevelRecord(1.5));
        // A document may carry its own _id as long as it equals the id passed beside it;
        // RefusedWritesChangeNothing covers those that differ.
        store->Insert("GlobalData", 1, Json{{"_id", 1}, {"Mute", true}});
    }
    {
        auto store = DocumentStore::Open(file);
        EXPECT_TRUE(store->CollectionExists("LevelData"));
        auto level = store->FindById("LevelData", 1);
        ASSERT_TRUE(level);
        EXPECT_EQ(*level, WithId(LevelRecord(1.5), 1));
        EXPECT_TRUE((*level)["NodeStateS"].is_null());
        EXPECT_EQ((*level)["ZeroDay"].get<int64_t>(), int64_t(1) << 40);
        EXPECT_EQ(*store->FindById("GlobalData", 1), (Json{{"_id", 1}, {"Mute", true}}));
        EXPECT_FALSE(store->FindById("LevelData", 2));

        EXPECT_TRUE(store->Update("LevelData", 1, LevelRecord(99.25)));
        EXPECT_FALSE(store->Update("LevelData", 7, LevelRecord(0))) << "an update must not create";
    }
    auto store = DocumentStore::Open(file);
    // 99.25 and 1.5 have exact binary forms, so comparing doubles with plain equality is sound
    // here.
    EXPECT_EQ((*store->FindById("LevelData", 1))["Score"].get<double>(), 99.25);
    EXPECT_FALSE(store->FindById("LevelData", 7));
}

TEST(DocumentStore, CollectionsListDropAndRename) {
    ScratchDir dir;
    auto file = dir / "Data.db";
    {
        auto store = DocumentStore::Open(file);
        // The names go in out of order, so the sorted list expected below cannot come from the
        // order of insertion. Each document also holds the name of its first collection, which
        // shows after the renames where it came from.
        for (const char* name : {"Gamma", "Alpha", "Beta"}) store->Insert(name, 1, Json{{"name", name}});
        store->Insert("Alpha", 2, Json{{"name", "second"}});
        EXPECT_EQ(store->Collections(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));

        EXPECT_TRUE(store->Drop("Beta"));
        EXPECT_FALSE(store->Drop("Beta"));
        EXPECT_FALSE(store->CollectionExists("Beta"));

        EXPECT_TRUE(store->Rename("Alpha", "Delta"));
        EXPECT_FALSE(store->CollectionExists("Alpha"));
        EXPECT_EQ((*store->FindById("Delta", 2))["name"], "second");

        // The target exists, so nothing may move: Gamma keeps its own document 1 and Delta still
        // has the one that was written as Alpha.
        EXPECT_FALSE(store->Rename("Delta", "Gamma")) << "renaming onto an existing collection";
        EXPECT_FALSE(store->Rename("Missing", "Other"));
        EXPECT_EQ((*store->FindById("Gamma", 1))["name"], "Gamma");
        EXPECT_EQ((*store->FindById("Delta", 1))["name"], "Alpha");
    }
    auto store = DocumentStore::Open(file);
    EXPECT_EQ(store->Collections(), (std::vector<std::string>{"Delta", "Gamma"}));
}

TEST(DocumentStore, RefusedWritesChangeNothing) {
    ScratchDir dir;
    auto store = DocumentStore::Open(dir / "Data.db");
    store->Insert("LevelData", 1, LevelRecord(1));

    struct Case {
        const char* name;
        std::function<void()> write;
        StoreErrorKind kind;
    };
    // The cases share one store, and document 1 is compared with its first version after each, so
    // a write that was refused but still took effect shows up in the case that caused it.
    const Case cases[] = {
        {"duplicate id", [&] { store->Insert("LevelData", 1, LevelRecord(2)); }, StoreErrorKind::DuplicateId},
        {"not an object", [&] { store->Update("LevelData", 1, Json::array({1})); }, StoreErrorKind::BadDocument},
        {"other _id", [&] { store->Update("LevelData", 1, WithId(LevelRecord(3), 2)); }, StoreErrorKind::BadDocument},
        {"text _id", [&] { store->Update("LevelData", 1, Json{{"_id", "1"}}); }, StoreErrorKind::BadDocument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            ADD_FAILURE() << "accepted";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.Kind(), c.kind) << e.what();
        }
        EXPECT_EQ(*store->FindById("LevelData", 1), WithId(LevelRecord(1), 1));
    }
}

TEST(DocumentStore, DamagedFilesAreRefusedAndLeftAlone) {
    // The fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 random(7);
    auto garbage = [&](size_t n) {
        std::string bytes(n, '\0');
        for (char& b : bytes) b = char(random());
        return bytes;
    };
    struct Case {
        const char* name;
        std::function<std::string(const std::string& valid)> damage;
    };
    const Case cases[] = {
        {"random bytes", [&](const std::string&) { return garbage(8192); }},
        {"cut after the header", [&](const std::string& valid) { return valid.substr(0, 100); }},
        {"cut in half", [&](const std::string& valid) { return valid.substr(0, valid.size() / 2); }},
        {"garbage in the middle",
         [&](const std::string& valid) {
             std::string bytes = valid;
             // The middle half is replaced and the length kept: for a file of 80000 bytes, those
             // from 20000 up to 60000. The file's header and first quarter stay valid, so looking
             // at the start alone would not find the damage.
             size_t from = bytes.size() / 4, count = bytes.size() / 2;
             bytes.replace(from, count, garbage(count));
             return bytes;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        auto file = dir / "Data.db";
        {
            auto store = DocumentStore::Open(file);
            // 200 documents of 400 bytes make at least 80000 bytes, enough to spread over many
            // pages, so that the cuts and the garbage fall on stored data.
            for (int id = 1; id <= 200; ++id) store->Insert("LevelData", id, Json{{"pad", std::string(400, 'x')}});
        }
        // With a log still beside it, the main file would not be the whole database, and damaging
        // it alone would test something else.
        ASSERT_FALSE(std::filesystem::exists(dir / "Data.db-wal")) << "closing should fold the log in";
        std::string damaged = c.damage(ScratchDir::ReadBytes(file));
        ScratchDir::WriteBytes(file, damaged);

        StoreErrorKind kind = KindOfOpen(file);
        EXPECT_TRUE(kind == StoreErrorKind::NotADatabase || kind == StoreErrorKind::Corrupt) << ToString(kind);
        EXPECT_EQ(ScratchDir::ReadBytes(file), damaged) << "a refused file must stay as it was";
    }
}

TEST(DocumentStore, ForeignFilesAreRefused) {
    ScratchDir dir;
    auto foreign = dir / "other.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
    // This is a sound SQLite database, but without the store's own tables. Open must therefore
    // tell whose database it is, not just whether SQLite can read it.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(text TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(KindOfOpen(foreign), StoreErrorKind::NotADatabase);

    std::filesystem::create_directory(dir / "folder.db");
    EXPECT_EQ(KindOfOpen(dir / "folder.db"), StoreErrorKind::CannotOpen);
}

TEST(DocumentStore, DamagedDocumentIsReportedOnRead) {
    ScratchDir dir;
    auto file = dir / "Data.db";
    {
        auto store = DocumentStore::Open(file);
        store->Insert("LevelData", 1, LevelRecord(1));
        store->Insert("LevelData", 2, LevelRecord(2));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The table and the row stay valid for SQLite and only the body's content is bad, so the
    // damage can be noticed only when the document is decoded.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE documents SET body = X'0B000000DEADBEEF' WHERE id = 1", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Opening is outside the try block, as it has to succeed: one bad document must not make the
    // others unreachable, which the read of document 2 confirms.
    auto store = DocumentStore::Open(file);
    try {
        store->FindById("LevelData", 1);
        ADD_FAILURE() << "a damaged document was read";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.Kind(), StoreErrorKind::Corrupt) << e.what();
    }
    EXPECT_EQ(*store->FindById("LevelData", 2), WithId(LevelRecord(2), 2));
}

TEST(DocumentStore, WritesSurviveAKillRightAfterTheyReturn) {
    struct Case {
        const char* name;
        std::function<void(DocumentStore&)> before;  // in this process
        std::function<void(DocumentStore&)> write;   // in the child that gets killed
        std::function<void(DocumentStore&)> check;
    };
    const Case cases[] = {
        {"insert", [](DocumentStore&) {},
         [](DocumentStore& s) { s.Insert("LevelData", 1, LevelRecord(5)); },
         [](DocumentStore& s) { EXPECT_EQ(*s.FindById("LevelData", 1), WithId(LevelRecord(5), 1)); }},
        {"many updates", [](DocumentStore& s) { s.Insert("LevelData", 1, LevelRecord(0)); },
         [](DocumentStore& s) {
             for (int i = 1; i <= 50; ++i) s.Update("LevelData", 1, LevelRecord(i));
         },
         [](DocumentStore& s) { EXPECT_EQ((*s.FindById("LevelData", 1))["Score"], 50.0); }},
        {"rename", [](DocumentStore& s) { s.Insert("Old", 1, Json::object()); },
         [](DocumentStore& s) { s.Rename("Old", "New"); },
         [](DocumentStore& s) { EXPECT_EQ(s.Collections(), std::vector<std::string>{"New"}); }},
        {"drop", [](DocumentStore& s) { s.Insert("Gone", 1, Json::object()); },
         [](DocumentStore& s) { s.Drop("Gone"); },
         [](DocumentStore& s) { EXPECT_FALSE(s.CollectionExists("Gone")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        auto file = dir / "Data.db";
        // The temporary store is closed at the end of this statement, before the fork. An SQLite
        // connection must not be carried into a child process.
        c.before(*DocumentStore::Open(file));
        RunThenKill([&] {
            auto store = DocumentStore::Open(file);
            c.write(*store);
        });
        c.check(*DocumentStore::Open(file));
    }
}

namespace {

// Writes a body past the store's own checks. The row must exist already, since an UPDATE that
// matches nothing also ends in SQLITE_DONE, and the caller's store should be closed first.
void StoreRawBody(const std::filesystem::path& file, const std::string& body) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE documents SET body = ? WHERE collection = 'LevelData' AND id = 1", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying them, so body has to
    // outlive the step below.
    sqlite3_bind_blob(stmt, 1, body.data(), int(body.size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// A missing file counts as 0 bytes and does not throw, as the log need not exist at every moment
// it is measured.
size_t FileSize(const std::filesystem::path& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size_t(size);
}

}  // namespace

TEST(DocumentStore, ReadsAreBoundedInDepthAsWritesAre) {
    struct Case {
        int depth;
        bool readable;
    };
    // 64 and 65 lie on either side of the limit. At 50000 the reader has to stop with an error
    // too, and not run out of stack.
    for (Case c : {Case{64, true}, Case{65, false}, Case{50000, false}}) {
        SCOPED_TRACE(c.depth);
        ScratchDir dir;
        auto file = dir / "Data.db";
        DocumentStore::Open(file)->Insert("LevelData", 1, Json::object());
        const std::string body = NestedBson(c.depth, '\x03', "a");
        StoreRawBody(file, body);
        auto store = DocumentStore::Open(file);
        if (c.readable) {
            auto document = store->FindById("LevelData", 1);
            ASSERT_TRUE(document);
            EXPECT_TRUE((*document)["a"].is_object());
            continue;
        }
        try {
            store->FindById("LevelData", 1);
            ADD_FAILURE() << "a document nested " << c.depth << " deep was read";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.Kind(), StoreErrorKind::Corrupt) << e.what();
        }
        // RawById hands back the body undecoded, so the depth limit does not apply to it.
        EXPECT_EQ(store->RawById("LevelData", 1), body) << "the stored bytes stay readable as they are";
        std::vector<uint8_t> bytes(body.begin(), body.end());
        EXPECT_THROW(store->UpdateBson("LevelData", 1, bytes), StoreError) << "nor may a write nest that deep";
    }
}

TEST(DocumentStore, StrangeCompanionsAreMovedAsideAndTheDatabaseKept) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* companion;
        std::function<void(const fs::path& entry, const fs::path& dir)> make;
    };
    const Case cases[] = {
        {"dangling link as the log", "-wal", [](const fs::path& e, const fs::path& d) { fs::create_symlink(d / "gone", e); }},
        {"dangling link as shared memory", "-shm",
         [](const fs::path& e, const fs::path& d) { fs::create_symlink(d / "gone", e); }},
        {"link to a file as the log", "-wal",
         [](const fs::path& e, const fs::path& d) {
             ScratchDir::WriteBytes(d / "elsewhere", "keep me");
             fs::create_symlink(d / "elsewhere", e);
         }},
        {"folder as the log", "-wal", [](const fs::path& e, const fs::path&) { fs::create_directory(e); }},
        {"FIFO as shared memory", "-shm", [](const fs::path& e, const fs::path&) { ASSERT_EQ(mkfifo(e.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        auto file = dir / "Data.db";
        DocumentStore::Open(file)->Insert("LevelData", 1, LevelRecord(7));
        const fs::path entry = file.string() + c.companion;
        // The store above is closed by now and has removed its log, so the companion's name is
        // free for the strange entry.
        c.make(entry, dir.Path());
        // Run 0 reads 7 and writes 8, run 1 reads 8 and writes 9, and the last open reads 9. The
        // second run also shows that an ordinary companion is not moved aside.
        for (int run = 0; run < 2; ++run) {
            auto store = DocumentStore::Open(file);
            EXPECT_EQ(*store->FindById("LevelData", 1), WithId(LevelRecord(7 + run), 1)) << "run " << run;
            store->Update("LevelData", 1, LevelRecord(8 + run));
        }
        EXPECT_EQ((*DocumentStore::Open(file)->FindById("LevelData", 1))["Score"], 9.0);
        // The dot after Data.db keeps the moved companions out of this search, as their names go
        // on with -wal or -shm.
        EXPECT_EQ(ScratchDir::Named(dir.Path(), "Data.db.").size(), 0u) << "the database itself stays";
        auto moved = ScratchDir::Named(dir.Path(), std::string("Data.db") + c.companion + ".strange-");
        ASSERT_EQ(moved.size(), 1u) << "moved once, the first time only";
        // symlink_status looks at the link itself. Following it would report the link to
        // "elsewhere" as a regular file and fail a correct move.
        EXPECT_NE(fs::symlink_status(moved[0]).type(), fs::file_type::regular) << "moved as what it is";
        if (fs::exists(dir / "elsewhere")) EXPECT_EQ(ScratchDir::ReadBytes(dir / "elsewhere"), "keep me");
        EXPECT_FALSE(fs::exists(dir / "gone")) << "a link's target is never made";
    }
}

TEST(DocumentStore, TheLogStaysSmall) {
    ScratchDir dir;
    auto file = dir / "Data.db";
    auto store = DocumentStore::Open(file);
    Json record = LevelRecord(0);
    record["Pad"] = std::string(3000, 'p');  // more than one page per commit now and then
    store->Insert("LevelData", 1, record);
    size_t largest = 0;
    // The 3000 updates write at least 9 MB of padding through a single open store, as closing it
    // would remove the log. The size is taken after every update, because a log that grew and was
    // cut back would look small at the end.
    for (int i = 1; i <= 3000; ++i) {
        record["Score"] = double(i);
        store->Update("LevelData", 1, record);
        largest = std::max(largest, FileSize(file.string() + "-wal"));
    }
    EXPECT_LE(largest, size_t(eng::SqliteFile::kLogSizeLimit)) << "the log must not grow with the play";
}

// The game stores its level record after every move: once the first writes have run, storing it
// again costs no heap allocation, SQLite's included, and what was stored last is what reads back.
TEST(DocumentStore, StoringARecordAgainAndAgainAllocatesNothingOnceWarm) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    ScratchDir dir;
    auto store = DocumentStore::Open(dir / "Data.db");
    Json record = WithId(LevelRecord(0), 1);
    record["Board"] = Json::array();
    for (int i = 0; i < 25; ++i) record["Board"].push_back(i * 3);
    // Every round stores a few versions: the score's bytes change in place, as a move changes them.
    std::vector<std::vector<uint8_t>> versions;
    // The versions are encoded beforehand, so the counted part holds only the store's work.
    for (int v = 0; v < 3; ++v) {
        record["Score"] = 100.0 + v;
        versions.push_back(Json::to_bson(record));
    }
    int failures = 0;
    // Failures are only added up here and checked afterwards, which keeps the test's own reporting
    // out of the allocation count.
    auto store3 = [&](int rounds) {
        for (int i = 0; i < rounds; ++i)
            for (const auto& bson : versions) failures += store->Put("LevelData", 1, bson) ? 0 : 1;
    };
    // Nine writes warm the store up, the first of them creating the document. The next 90 are
    // counted, and the last one stores version 2, whose score is 100 + 2 = 102.
    store3(3);
    EXPECT_EQ(HeapCount::Of([&] { store3(30); }), 0u);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(store->FindById("LevelData", 1)->at("Score"), 102.0);
}

TEST(DocumentStore, ADamagedLogIsCopiedAsideAndCostsOnlyItsLastCommits) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // SQLite's log has a 32-byte header, then frames of a 24-byte header and a page, here 4096
    // bytes. So 32 + 24 + 100 is byte 100 of the first page, and a cut at 32 + 24 + 2000 leaves no
    // whole frame. Checksums run on from frame to frame: damage at the start makes all that
    // follows unusable, damage at the end only the last part.
    const Case cases[] = {
        {"no damage (a crash only)", [](std::string&) {}},
        {"bit flip in the first frame", [](std::string& b) { b[32 + 24 + 100] ^= 0x10; }},
        {"bit flip in the log header", [](std::string& b) { b[17] ^= 0x01; }},
        {"bit flip in the last frame", [](std::string& b) { b[b.size() - 10] ^= 0x80; }},
        {"cut in the middle of a frame", [](std::string& b) { b.resize(32 + 24 + 2000); }},
        {"first page zeroed", [](std::string& b) { std::fill(b.begin() + 32, b.begin() + 32 + 4096, '\0'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        auto file = dir / "Data.db";
        const int commits = 205;
        { DocumentStore::Open(file)->Insert("LevelData", 1, LevelRecord(0)); }
        RunThenKill([&] {
            auto store = DocumentStore::Open(file);
            for (int i = 1; i <= commits; ++i) store->Update("LevelData", 1, LevelRecord(i));
            raise(SIGKILL);  // with the database still open, as a crash leaves it
        });
        const fs::path wal = file.string() + "-wal";
        std::string bytes = ScratchDir::ReadBytes(wal);
        // More than 4152 bytes means a whole first frame is there, so every offset used by the
        // damage cases lies inside the log.
        ASSERT_GT(bytes.size(), 32u + 24 + 4096) << "the killed run left its log";
        c.damage(bytes);
        ScratchDir::WriteBytes(wal, bytes);

        // The capture has to start before Open, which is where the damage is found and logged.
        eng::log::Capture log;
        auto store = DocumentStore::Open(file);
        const double score = (*store->FindById("LevelData", 1))["Score"].get<double>();
        // Each commit adds at least one page to the log, and the log is folded into the database
        // about every kCheckpointPages pages, so older commits no longer depend on it.
        EXPECT_GE(score, commits - eng::SqliteFile::kCheckpointPages) << "the log holds only the last few commits";
        auto copies = ScratchDir::Named(dir.Path(), "Data.db-wal.damaged-");
        // Compares the pointers, not the text, which is enough to recognise the table's first row.
        if (c.name == cases[0].name) {
            EXPECT_EQ(score, commits) << "a crash loses no commit";
            EXPECT_TRUE(copies.empty()) << "a whole log is not damaged";
        }
        // Damage need not cost a commit: after a checkpoint SQLite writes the log again from its
        // start, and the end of the file may hold old frames no longer in use. A copy is required
        // only when something was lost.
        if (score < commits) {
            ASSERT_EQ(copies.size(), 1u) << "commits were lost and the log was not kept";
            EXPECT_EQ(ScratchDir::ReadBytes(copies[0]), bytes);
            EXPECT_TRUE(log.Contains(copies[0].string(), eng::log::Level::Error));
        }
        store->Update("LevelData", 1, LevelRecord(1000));
        // Closes the store before the file is opened again, so the score read next is what the
        // repaired database really kept.
        store.reset();
        EXPECT_EQ((*DocumentStore::Open(file)->FindById("LevelData", 1))["Score"], 1000.0) << "and it saves again";
    }
}
