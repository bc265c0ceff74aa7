// Every write and every sync of a short play session fails in turn, through a VFS wrapped around
// SQLite's own: whatever fails, the stores open afterwards, pass the integrity check and hold every
// move that was reported saved.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include "engine/ScratchDir.h"
#include "engine/SmallDisk.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"
#include "engine/store/SaveState.h"
#include "progress/GlobalController.h"
#include "progress/LevelController.h"
#include "spine_Fixture.h"

namespace fs = std::filesystem;
using game::LevelData;

namespace {

// The default VFS, for as long as a Scope lives, with every xWrite and xSync counted; the one
// numbered `failAt` fails (and with `failOnwards`, every one after it too), as a disk that errs or
// dies would. A sync that does not fail is not passed on to the disk: nothing here has to outlive
// the machine, every check reads back through the same system, and hundreds of runs syncing a
// real disk take a minute instead of seconds.
class FaultVfs {
public:
    static inline int calls = 0;
    static inline int failAt = 0;  // 0: none fails
    static inline bool failOnwards = false;

    struct Scope {
        Scope() {
            base = sqlite3_vfs_find(nullptr);
            vfs = *base;
            vfs.zName = "linkfall-faults";
            vfs.szOsFile = int(sizeof(File)) + base->szOsFile;
            vfs.xOpen = Open;
            vfs.pNext = nullptr;
            sqlite3_vfs_register(&vfs, 1);
        }
        ~Scope() {
            sqlite3_vfs_unregister(&vfs);
            sqlite3_vfs_register(base, 1);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    struct File {
        sqlite3_file file;
        sqlite3_file* real;
    };
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_vfs* base = nullptr;
    static inline sqlite3_io_methods methods{};

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static bool Fails() {
        ++calls;
        return failAt > 0 && (calls == failAt || (failOnwards && calls > failAt));
    }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        auto* wrapped = reinterpret_cast<File*>(f);
        wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
        int rc = base->xOpen(base, name, wrapped->real, flags, outFlags);
        if (!wrapped->real->pMethods) {
            wrapped->file.pMethods = nullptr;
            return rc;
        }
        methods = *wrapped->real->pMethods;
        methods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
        methods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
            return Real(f)->pMethods->xRead(Real(f), p, n, at);
        };
        methods.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
            return Fails() ? SQLITE_IOERR_WRITE : Real(f)->pMethods->xWrite(Real(f), p, n, at);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); };
        methods.xSync = [](sqlite3_file*, int) {
            return Fails() ? SQLITE_IOERR_FSYNC : SQLITE_OK;
        };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); };
        methods.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
        methods.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
        };
        methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return Real(f)->pMethods->xFetch(Real(f), at, n, out);
        };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            return Real(f)->pMethods->xUnfetch(Real(f), at, p);
        };
        wrapped->file.pMethods = &methods;
        return rc;
    }
};

std::string IntegrityOf(const fs::path& db) {
    sqlite3* handle = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &stmt, nullptr);
        verdict = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return verdict;
}

struct Outcome {
    int levelAcknowledged = 0;  // the last move whose every record save was reported done
    int prefsAcknowledged = 0;  // the last move whose preferences were reported saved
};

constexpr int kMoves = 10;

std::vector<int> BoardAfter(int move) {
    std::vector<int> board(25, 1);
    for (int m = 1; m <= move; ++m) board[size_t(m) % 25] = m % 7 + 1;
    return board;
}

std::optional<std::vector<int32_t>> FinalBoard() {
    std::vector<int> b = BoardAfter(kMoves);
    return std::vector<int32_t>(b.begin(), b.end());
}

// One move's saves, as the pipeline makes them: the board after the merge, the score, the bar,
// the reward counter, the board after the fall, and the balance in the preferences.
Outcome Play(const fs::path& dir) {
    Outcome out;
    game::WriteableManager store;
    if (store.Open()) return out;
    auto prefs = eng::PreferenceStore::OpenOrReplace(dir / "prefs.db");
    game::LevelController level(store);
    game::GlobalController global(store);
    std::vector<int> kinds(25, 0);
    for (int move = 1; move <= kMoves; ++move) {
        eng::SaveState::Main().Reset();
        const std::vector<int> board = BoardAfter(move);
        level.SaveMatrix(board, kinds);
        level.AddScore(1);
        level.AddLevelStep(1);
        global.AddNonePPStep();
        level.SaveMatrix(board, kinds);
        if (eng::SaveState::Main().Saving() && store.Db().PendingWrites() == 0) out.levelAcknowledged = move;
        prefs->SetInt("ZAV_SDK_cash_amount", move);
        if (prefs->Save()) out.prefsAcknowledged = move;
    }
    store.Quit();
    return out;
}

class StoreFaultInjectionTest : public spine_test::DataDirTest {
protected:
    // The stores as an earlier run left them: both files there, the records stored.
    void Prepare(const fs::path& dir) {
        ASSERT_TRUE(eng::Platform::SetDataDir(dir));
        {
            auto store = OpenStore();
            game::LevelController level(*store);
        }
        eng::PreferenceStore prefs(dir / "prefs.db");
        prefs.SetInt("ZAV_SDK_cash_amount", 0);
        ASSERT_TRUE(prefs.Save());
    }
    void TearDown() override {
        eng::SaveState::Main().Reset();
        spine_test::DataDirTest::TearDown();
    }
};

}  // namespace

TEST_F(StoreFaultInjectionTest, EveryFailedWriteOrSyncLeavesHealthyStoresHoldingEveryAcknowledgedMove) {
    eng::log::Capture quiet;  // hundreds of failures are expected below
    // Hundreds of runs, each making and removing its files: on a RAM disk where one can be mounted
    // they take half the time.
    SmallDisk disk(64 << 20);
    linkfall_test::TempDir scratch;
    const fs::path root = disk.Ready() ? disk.Path() : scratch.Path();
    int made = 0;
    auto fresh = [&] {
        fs::path dir = root / ("run-" + std::to_string(++made));
        fs::create_directories(dir);
        return dir;
    };
    // Every file goes through the wrapper, the earlier run's and the checks' too, so that none of
    // them waits for the disk; only the session's own calls are counted and failed.
    FaultVfs::Scope faults;
    auto play = [](const fs::path& dir, int failAt, bool onwards) {
        FaultVfs::calls = 0;
        FaultVfs::failAt = failAt;
        FaultVfs::failOnwards = onwards;
        Outcome seen = Play(dir);
        FaultVfs::failAt = 0;
        return seen;
    };
    // How many writes and syncs the session makes when nothing fails.
    int total = 0;
    {
        const fs::path dir = fresh();
        ASSERT_NO_FATAL_FAILURE(Prepare(dir));
        Outcome clean = play(dir, 0, false);
        total = FaultVfs::calls;
        ASSERT_EQ(clean.levelAcknowledged, kMoves);
        ASSERT_EQ(clean.prefsAcknowledged, kMoves);
        ASSERT_GT(total, kMoves * 2);
    }
    int runs = 0;
    for (bool onwards : {false, true}) {
        for (int n = 1; n <= total; ++n) {
            SCOPED_TRACE((onwards ? "from the failure of call " : "the failure of call ") + std::to_string(n));
            const fs::path dir = fresh();
            ASSERT_NO_FATAL_FAILURE(Prepare(dir));
            Outcome seen = play(dir, n, onwards);
            ++runs;

            for (const char* file : {"Data.db", "prefs.db"}) EXPECT_EQ(IntegrityOf(dir / file), "ok") << file;
            game::WriteableManager store;
            ASSERT_FALSE(store.Open());
            EXPECT_FALSE(store.Db().IsInMemory());
            EXPECT_TRUE(ScratchDir::Named(dir, "Data.db.damaged-").empty()) << "nothing was moved aside";
            const LevelData level = game::LevelController(store).Record();
            const int rewardCount = game::GlobalController(store).Record().NonePPStep;
            const double score = level.Score;
            const int cash = eng::PreferenceStore(dir / "prefs.db").GetInt("ZAV_SDK_cash_amount");
            EXPECT_GE(score, seen.levelAcknowledged) << "an acknowledged move was lost";
            EXPECT_GE(rewardCount, seen.levelAcknowledged) << "an acknowledged move was lost";
            EXPECT_GE(cash, seen.prefsAcknowledged) << "an acknowledged balance was lost";
            if (!onwards) {
                // One failure and the disk works again: the next save carries what failed.
                EXPECT_EQ(score, kMoves);
                EXPECT_EQ(rewardCount, kMoves);
                EXPECT_EQ(level.Data, FinalBoard());
                EXPECT_EQ(cash, kMoves);
            }
            store.Quit();
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    }
    EXPECT_EQ(runs, 2 * total);
    RecordProperty("writes_and_syncs_per_session", total);
}
