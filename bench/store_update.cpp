// One whole-document update of a record shaped like the level record, as every merge and fall
// writes it: BSON encoding plus a committed SQLite write in WAL mode.
#include <stdlib.h>

#include <filesystem>

#include <benchmark/benchmark.h>

#include "engine/store/DocumentStore.h"

namespace {

eng::Json LevelRecord() {
    eng::Json board = eng::Json::array();
    for (int i = 0; i < 25; ++i) board.push_back(1 + i % 7);
    return eng::Json{{"_id", 1},          {"Level", 12},    {"LevelStep", 21},        {"Score", 123456.0},
                     {"MinValue", 2},     {"MaxValue", 11}, {"Multiple", 1},          {"Data", board},
                     {"NodeStateS", board}, {"ShufflePropCount", 1}, {"FilterPropCount", 0},
                     {"DoublePropCount", 2}, {"MultiplePropCount", 0}};
}

void BM_DocumentUpdate(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "linkfall-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::filesystem::path dir = pattern;
    {
        auto store = eng::DocumentStore::Open(dir / "Data.db");
        eng::Json record = LevelRecord();
        store->Insert("LevelData", 1, record);
        double score = 0;
        for (auto _ : state) {
            record["Score"] = ++score;
            store->Update("LevelData", 1, record);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_DocumentUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
