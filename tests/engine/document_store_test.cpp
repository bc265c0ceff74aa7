#include "engine/store/DocumentStore.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "engine/ScratchDir.h"

using eng::DocumentStore;
using eng::Json;
using eng::StoreError;
using eng::StoreErrorKind;

namespace {

// Shaped like the level record: every BSON type the game stores, arrays still unset included.
Json LevelRecord(double score) {
    return Json{{"Level", 12},
                {"LevelStep", 38},
                {"Score", score},
                {"ZeroDay", int64_t(1) << 40},
                {"FirstEntry", false},
                {"Name", "Zoë"},
                {"Data", Json::array({1, 2, 3, 4, 5})},
                {"NodeStateS", nullptr}};
}

Json WithId(Json document, int64_t id) {
    document["_id"] = id;
    return document;
}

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
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        try {
            action();
        } catch (...) {
            _exit(1);
        }
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed before the kill";
}

}  // namespace

TEST(DocumentStore, DocumentsSurviveReopenWithTheirTypes) {
    ScratchDir dir;
    auto file = dir / "Data.db";
    {
        auto store = DocumentStore::Open(file);
        EXPECT_FALSE(store->CollectionExists("LevelData"));
        EXPECT_FALSE(store->FindById("LevelData", 1));
        store->Insert("LevelData", 1, LevelRecord(1.5));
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
    EXPECT_EQ((*store->FindById("LevelData", 1))["Score"].get<double>(), 99.25);
    EXPECT_FALSE(store->FindById("LevelData", 7));
}

TEST(DocumentStore, CollectionsListDropAndRename) {
    ScratchDir dir;
    auto file = dir / "Data.db";
    {
        auto store = DocumentStore::Open(file);
        for (const char* name : {"Gamma", "Alpha", "Beta"}) store->Insert(name, 1, Json{{"name", name}});
        store->Insert("Alpha", 2, Json{{"name", "second"}});
        EXPECT_EQ(store->Collections(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));

        EXPECT_TRUE(store->Drop("Beta"));
        EXPECT_FALSE(store->Drop("Beta"));
        EXPECT_FALSE(store->CollectionExists("Beta"));

        EXPECT_TRUE(store->Rename("Alpha", "Delta"));
        EXPECT_FALSE(store->CollectionExists("Alpha"));
        EXPECT_EQ((*store->FindById("Delta", 2))["name"], "second");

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
            for (int id = 1; id <= 200; ++id) store->Insert("LevelData", id, Json{{"pad", std::string(400, 'x')}});
        }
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
    ASSERT_EQ(sqlite3_exec(db, "UPDATE documents SET body = X'0B000000DEADBEEF' WHERE id = 1", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);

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
        c.before(*DocumentStore::Open(file));
        RunThenKill([&] {
            auto store = DocumentStore::Open(file);
            c.write(*store);
        });
        c.check(*DocumentStore::Open(file));
    }
}
