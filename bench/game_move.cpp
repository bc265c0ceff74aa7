// The real game, booted headless in this process on a fixed 16 ms step without drawing, from the
// same seed every time:
//   BM_WholeMove         one move from the press to the finished refill: autoplay's longest chain
//                        dragged through the pointer, then frames until the board is open and no
//                        ball animates. Frames are not paced, so the figure is the CPU time of the
//                        move without its animation waits; frames_per_move shows how many it spans.
//   BM_IdleFrame         a frame with nothing happening but the hint pulse; allocs_per_frame counts
//                        heap allocations of the main thread (target 0).
//   BM_MergeFrame        the frames of a move while its merge and fall animate; allocs_per_frame.
//   BM_SaveMove          the write-through save of one move (the board into the level record,
//                        committed to the database); the median of the repetitions is the figure
//                        (target under 0.2 ms).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "boot/ChainFinder.h"
#include "boot/GameScenes.h"
#include "controller/ITouch.h"
#include "engine/app/EventBus.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Options.h"
#include "engine/runner/ScriptRunner.h"
#include "node/INode.h"
#include "node/Node.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"

#include "AllocationCounter.h"


namespace {

// One game for the whole run: booting per benchmark would measure the start-up.
class Game {
public:
    static Game& Get() {
        static Game game;
        return game;
    }
    bool Ok() const { return _ok; }

    void Frame() { _engine->RunFrame(); }

    // Open board and no ball animating (the hint pulse aside) for three frames in a row.
    int WaitIdle() {
        int frames = 0, quiet = 0;
        auto& registry = *eng::ServiceRegistry::Main();
        while (quiet < 3 && frames < 2000) {
            Frame();
            ++frames;
            bool busy = registry.Get<game::ITouch>().IsLocked();
            for (int i = 0; i < 25 && !busy; ++i)
                if (game::Node* n = registry.Get<game::INode>().GetNode(i % 5, i / 5))
                    busy = (n->State() & ~game::NState::Hit) != game::NState::None;
            quiet = busy ? 0 : quiet + 1;
        }
        return frames;
    }

    // Drags the longest chain; returns the frames the drag itself took.
    int Drag() {
        auto& matrix = dynamic_cast<game::IStageMatrix&>(eng::ServiceRegistry::Main()->Get<game::IStage>());
        std::vector<eng::Int2> chain = _finder.Find(matrix);
        const eng::CellToScreen& toScreen = eng::GetCellToScreen();
        for (size_t i = 0; i < chain.size(); ++i) {
            eng::Vec2 p = *toScreen(chain[i].x, chain[i].y);
            if (i == 0)
                eng::Input::InjectDown(p.x, p.y);
            else
                eng::Input::InjectMove(p.x, p.y);
            Frame();
        }
        eng::Input::InjectUp();
        Frame();
        return int(chain.size()) + 1;
    }

private:
    Game() {
        eng::log::SetStderr(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "linkfall-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        _dir = pattern;
        eng::Platform::SetDataDir(_dir);
        eng::Platform::SetAssetsDir(LINKFALL_TEST_ASSETS);
        eng::Options options;
        options.headless = true;
        options.noRender = true;
        options.fixedDtMs = 16;
        options.seed = 7;
        options.dataDir = _dir;
        eng::SetRunOptions(options);
        eng::Rng().Seed(7);
        _engine = std::make_unique<eng::Engine>(options);
        if (_engine->Init()) return;
        game::RegisterScenes();
        bool started = false;
        eng::EventBus::Main().Register("GameStart", eng::EventBus::DefaultGroup, this, "bench",
                                       [&started](const std::any&) { started = true; });
        _engine->Start();
        for (int i = 0; i < 1000 && !started; ++i) Frame();
        eng::EventBus::Main().Remove("GameStart", eng::EventBus::DefaultGroup, this, "bench");
        _ok = started && WaitIdle() < 2000;
    }
    ~Game() {
        if (_engine) _engine->Shutdown();
        std::error_code ignored;
        if (!_dir.empty()) std::filesystem::remove_all(_dir, ignored);
    }

    std::filesystem::path _dir;
    std::unique_ptr<eng::Engine> _engine;
    game::ChainFinder _finder;
    bool _ok = false;
};

void BM_WholeMove(benchmark::State& state) {
    Game& game = Game::Get();
    if (!game.Ok()) return state.SkipWithError("the game did not start");
    long frames = 0;
    for (auto _ : state) frames += game.Drag() + game.WaitIdle();
    state.counters["frames_per_move"] = double(frames) / double(state.iterations());
}

void BM_IdleFrame(benchmark::State& state) {
    Game& game = Game::Get();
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
    Game& game = Game::Get();
    if (!game.Ok()) return state.SkipWithError("the game did not start");
    uint64_t allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.Drag();
        state.ResumeTiming();
        // The merge, the fall and the refill, frame by frame, until the board is still again.
        t_counting = true;
        uint64_t before = g_allocations.load();
        frames += game.WaitIdle();
        allocations += g_allocations.load() - before;
        t_counting = false;
    }
    state.counters["frames_per_move"] = double(frames) / double(state.iterations());
    state.counters["allocs_per_frame"] = double(allocations) / double(frames);
}

void BM_SaveMove(benchmark::State& state) {
    Game& game = Game::Get();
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
