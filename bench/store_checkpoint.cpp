// What folding the write-ahead log into the database every few commits costs. A move writes the
// level record five times and the global record once (merge board, score, bar, reward counter,
// fall board); these figures time those six commits in WAL mode with synchronous=NORMAL, as the
// stores run them:
//   BM_MoveSaves/N   raw SQLite, the log folded in every N pages: 8 is what the stores use, 1000 is
//                    SQLite's default (a damaged log then costs up to 1000 commits). worst_us is the
//                    slowest move seen, the one that carries a checkpoint (two syncs).
//   BM_StoreMove     the same six commits through DocumentStore::Put, as the game saves.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/store/DocumentStore.h"

namespace {

class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "linkfall-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) _path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// A body the size of the stored level record with its two boards.
std::vector<uint8_t> LevelBody(int id) {
    eng::Json board = eng::Json::array();
    for (int i = 0; i < 25; ++i) board.push_back(1 + i % 7);
    eng::Json record{{"_id", id},          {"Level", 12},    {"LevelStep", 21},  {"Score", 123456.0},
                     {"MinValue", 2},      {"MaxValue", 11}, {"Multiple", 1},    {"Data", board},
                     {"NodeStateS", board}, {"ShufflePropCount", 1}};
    std::vector<uint8_t> out;
    eng::Json::to_bson(record, out);
    return out;
}

void BM_MoveSaves(benchmark::State& state) {
    Scratch dir;
    if (dir.Path().empty()) return state.SkipWithError("no scratch folder");
    sqlite3* db = nullptr;
    sqlite3_open((dir.Path() / "Data.db").c_str(), &db);
    const std::string setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=" +
                              std::to_string(state.range(0)) +
                              "; CREATE TABLE documents(collection TEXT NOT NULL, id INTEGER NOT NULL,"
                              " body BLOB NOT NULL, PRIMARY KEY(collection, id)) WITHOUT ROWID;"
                              " INSERT INTO documents VALUES('LevelData', 1, x''), ('GlobalData', 1, x'');";
    sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v3(db, "UPDATE documents SET body = ? WHERE collection = ? AND id = 1", -1,
                       SQLITE_PREPARE_PERSISTENT, &put, nullptr);
    const std::vector<uint8_t> body = LevelBody(1);
    double worst = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int save = 0; save < 6; ++save) {
            sqlite3_bind_blob(put, 1, body.data(), int(body.size()), SQLITE_STATIC);
            sqlite3_bind_text(put, 2, save == 3 ? "GlobalData" : "LevelData", -1, SQLITE_STATIC);
            if (sqlite3_step(put) != SQLITE_DONE) state.SkipWithError("a save failed");
            sqlite3_reset(put);
        }
        worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_us"] = worst;
    sqlite3_finalize(put);
    sqlite3_close(db);
}

void BM_StoreMove(benchmark::State& state) {
    Scratch dir;
    if (dir.Path().empty()) return state.SkipWithError("no scratch folder");
    auto store = eng::DocumentStore::Open(dir.Path() / "Data.db");
    const std::vector<uint8_t> body = LevelBody(1);
    double worst = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int save = 0; save < 6; ++save)
            if (!store->Put(save == 3 ? "GlobalData" : "LevelData", 1, body)) state.SkipWithError("a save failed");
        worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_us"] = worst;
}

}  // namespace

BENCHMARK(BM_MoveSaves)->Arg(8)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreMove)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
