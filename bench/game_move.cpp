// The real game, booted headless in this process on a fixed 16 ms step without drawing, from the
// same seed every time:
//   BM_WholeMove         one move from the press to the finished refill: autoplay's longest chain
//                        dragged through the pointer, then frames until the board is open and no
//                        ball animates. Frames are not paced, so the figure is the CPU time of the
//                        move without its animation waits; frames_per_move shows how many it spans.
//   BM_IdleFrame         a frame with nothing happening but the hint pulse; allocs_per_frame counts
//                        heap allocations of the main thread (target 0).
//   BM_MergeFrame        the frames of a move after the release while its merge and fall animate:
//                        allocs_per_frame over them all, allocs_per_move, and how many of a
//                        move's frames allocate at all (allocating_frames_per_move: the frames
//                        that commit the move and start its next steps; the others only animate).
//   BM_SaveMove          the write-through save of one move (the board into the level record,
//                        committed to the database); the median of the repetitions is the figure
//                        (target under 0.2 ms).
#include <benchmark/benchmark.h>

#include "stage/IStage.h"
#include "stage/IStageMatrix.h"

#include "AllocationCounter.h"
#include "BenchGame.h"

namespace {

// One game for the whole run: booting per benchmark would measure the start-up.
BenchGame& Game() {
    static BenchGame game(false);
    return game;
}

void BM_WholeMove(benchmark::State& state) {
    BenchGame& game = Game();
    if (!game.Ok()) return state.SkipWithError("the game did not start");
    long frames = 0;
    for (auto _ : state) frames += game.Drag() + game.WaitIdle();
    state.counters["frames_per_move"] = double(frames) / double(state.iterations());
}

void BM_IdleFrame(benchmark::State& state) {
    BenchGame& game = Game();
    if (!game.Ok()) return state.SkipWithError("the game did not start");
    // Past the idle timer, so the hint is already pulsing and nothing else is due.
    for (int i = 0; i < 400; ++i) game.Frame();
    t_counting = true;
    uint64_t before = g_allocations.load();
    for (auto _ : state) game.Frame();
    uint64_t allocations = g_allocations.load() - before;
    t_counting = false;
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
}

void BM_MergeFrame(benchmark::State& state) {
    BenchGame& game = Game();
    if (!game.Ok()) return state.SkipWithError("the game did not start");
    uint64_t allocations = 0;
    long frames = 0, allocating = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.Drag();
        state.ResumeTiming();
        // The merge, the fall and the refill, frame by frame, until the board is still again.
        frames += game.WaitIdle([&](auto&& frame) {
            t_counting = true;
            uint64_t before = g_allocations.load();
            frame();
            uint64_t made = g_allocations.load() - before;
            t_counting = false;
            allocations += made;
            allocating += made > 0 ? 1 : 0;
        });
    }
    const double moves = double(state.iterations());
    state.counters["frames_per_move"] = double(frames) / moves;
    state.counters["allocs_per_frame"] = double(allocations) / double(frames);
    state.counters["allocs_per_move"] = double(allocations) / moves;
    state.counters["allocating_frames_per_move"] = double(allocating) / moves;
}

void BM_SaveMove(benchmark::State& state) {
    BenchGame& game = Game();
    if (!game.Ok()) return state.SkipWithError("the game did not start");
    auto& matrix = dynamic_cast<game::IStageMatrix&>(eng::ServiceRegistry::Main()->Get<game::IStage>());
    for (auto _ : state) matrix.SaveMatrix();
}

}  // namespace

BENCHMARK(BM_WholeMove)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_MergeFrame)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_SaveMove)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
