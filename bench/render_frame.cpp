// What a rendered frame of the real game costs, headless on the offscreen software renderer, at
// 540 x 960 and 1080 x 2340 (each size in a child process of its own: one game per process),
// booted from seed 7 on a fixed 16 ms step:
//   BM_IdleFrame/<size>        the board left alone, the hint pulsing: CPU per frame, the share
//                              of frames drawn (a frame where nothing changed is not), pixels
//                              drawn per drawn frame, heap allocations per frame (malloc too)
//   BM_MergeFrame/<size>       the frames of a move while its merge, fall and refill animate
//   BM_MergeFrameWarm/<size>   the same after thirty moves played first: a move in steady
//                              play, once most font sizes, glyphs and shapes of play were met
//   BM_FullFrame/<size>        the idle board drawn in full every frame, as every frame was
//                              drawn before frames were compared: the cost of one whole picture
//   BM_MergeFrameUnrendered    the frames of a move with nothing drawn: what of a merge frame's
//                              CPU and allocations is the game's logic rather than its drawing
// Each also tells the font sizes open, the shape rasters' memory and how many opening commands of
// the last frame drawn came from the cached layer of what stays still (none for the full frame,
// which drops it) at its end, and how many shapes and texts were rasterised per frame (each new
// raster allocates where a kept one would not).
// CPU is the main thread's own (CLOCK_THREAD_CPUTIME_ID). Targets: a rendered frame at most 0.4
// of the old full frame (5.8 ms at 540 x 960 on the reference machine), 0 allocations per idle
// and per animated frame.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>


#include "engine/render/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeCache.h"
#include "engine/render/TextRaster.h"

#include "AllocationCounter.h"
#include "BenchGame.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// What a child measured, sent back to the benchmark whole.
struct Figures {
    bool ok = false;
    double cpuPerFrame = 0;     // seconds
    double drawnShare = 0;      // frames drawn / frames run
    double pixelsPerDrawn = 0;  // pixels drawn again per drawn frame
    double allocsPerFrame = 0;
    double frames = 0;
    double openFonts = 0;       // font sizes open at the end
    double shapeKiB = 0;        // shape rasters held at the end
    double layerCommands = 0;   // of the last frame drawn, taken from the still layer
    double shapeRasters = 0;    // shapes rasterised per frame
    double textRasters = 0;     // texts rasterised per frame
};

enum class Scene { Idle, Merge, MergeWarm, Full, MergeUnrendered };

// Frames measured by `run`, which returns how many it ran.
template <class Run>
Figures Measure(Run&& run) {
    eng::Renderer& renderer = eng::Renderer::Main();
    const uint64_t drawn = renderer.DrawnFrames();
    const uint64_t allocations = g_allocations.load();
    const bool ready = renderer.Ready();
    const uint64_t shapes = ready ? renderer.Shapes().Rasterisations() : 0, texts = eng::TextRaster::Rasterisations();
    const double cpu = ThreadCpuSeconds();
    t_counting = true;
    const int frames = run();
    t_counting = false;
    Figures f;
    f.shapeRasters = ready ? double(renderer.Shapes().Rasterisations() - shapes) / frames : 0;
    f.textRasters = double(eng::TextRaster::Rasterisations() - texts) / frames;
    f.ok = frames > 0;
    f.frames = frames;
    f.cpuPerFrame = (ThreadCpuSeconds() - cpu) / frames;
    f.allocsPerFrame = double(g_allocations.load() - allocations) / frames;
    const double drawnFrames = double(renderer.DrawnFrames() - drawn);
    f.drawnShare = drawnFrames / frames;
    return f;
}

Figures RunChild(Scene scene, int width, int height) {
    BenchGame game(scene != Scene::MergeUnrendered, width, height);
    if (!game.Ok()) return {};
    // Past the idle timer, so the hint is already pulsing; the rasters of what stays are made.
    for (int i = 0; i < 400; ++i) game.Frame();
    eng::Renderer& renderer = eng::Renderer::Main();
    double pixels = 0;
    Figures f;
    switch (scene) {
        case Scene::Idle:
            f = Measure([&] {
                for (int i = 0; i < 600; ++i) {
                    const uint64_t before = renderer.DrawnFrames();
                    game.Frame();
                    if (renderer.DrawnFrames() != before) pixels += double(renderer.LastDrawnPixels());
                }
                return 600;
            });
            break;
        case Scene::Full:
            f = Measure([&] {
                for (int i = 0; i < 300; ++i) {
                    renderer.Invalidate();
                    game.Frame();
                    pixels += double(renderer.LastDrawnPixels());
                }
                return 300;
            });
            break;
        case Scene::Merge:
        case Scene::MergeWarm:
        case Scene::MergeUnrendered: {
            // Warm-up moves make the rasters a move needs (one; thirty for the warm figure, by
            // when play has met most of its sizes and values); then ten measured ones.
            for (int move = 0; move < (scene == Scene::MergeWarm ? 30 : 1); ++move) {
                game.Drag();
                game.WaitIdle();
            }
            int frames = 0;
            double cpu = 0;
            uint64_t allocations = 0, drawn = 0;
            double shapes = 0, texts = 0;
            for (int move = 0; move < 10; ++move) {
                game.Drag();
                const uint64_t drawnBefore = renderer.DrawnFrames();
                const Figures m = Measure([&] {
                    return game.WaitIdle([&](auto&& frame) {
                        const uint64_t before = renderer.DrawnFrames();
                        frame();
                        if (renderer.DrawnFrames() != before) pixels += double(renderer.LastDrawnPixels());
                    });
                });
                frames += int(m.frames);
                cpu += m.cpuPerFrame * m.frames;
                allocations += uint64_t(m.allocsPerFrame * m.frames + 0.5);
                shapes += m.shapeRasters * m.frames;
                texts += m.textRasters * m.frames;
                drawn += renderer.DrawnFrames() - drawnBefore;
            }
            f.ok = frames > 0;
            f.frames = frames;
            f.cpuPerFrame = cpu / frames;
            f.allocsPerFrame = double(allocations) / frames;
            f.shapeRasters = shapes / frames;
            f.textRasters = texts / frames;
            f.drawnShare = double(drawn) / frames;
            break;
        }
    }
    const double drawnFrames = f.drawnShare * f.frames;
    f.pixelsPerDrawn = drawnFrames > 0 ? pixels / drawnFrames : 0;
    if (!renderer.Ready()) return f;
    f.openFonts = double(renderer.Fonts().OpenCount());
    f.shapeKiB = double(renderer.Shapes().Bytes()) / 1024;
    f.layerCommands = double(renderer.LastLayerCommands());
    return f;
}

void Bench(benchmark::State& state, Scene scene) {
    const int width = int(state.range(0)), height = int(state.range(1));
    Figures f;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) return state.SkipWithError("pipe");
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const Figures child = RunChild(scene, width, height);
            const ssize_t written = write(fds[1], &child, sizeof child);
            _exit(written == sizeof child ? 0 : 1);
        }
        close(fds[1]);
        const ssize_t got = read(fds[0], &f, sizeof f);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (got != sizeof f || !f.ok) return state.SkipWithError("the game did not run");
        state.SetIterationTime(f.cpuPerFrame);
    }
    state.counters["cpu_ms_per_frame"] = f.cpuPerFrame * 1000;
    state.counters["drawn_share"] = f.drawnShare;
    state.counters["pixels_per_drawn_frame"] = f.pixelsPerDrawn;
    state.counters["allocs_per_frame"] = f.allocsPerFrame;
    state.counters["open_fonts"] = f.openFonts;
    state.counters["shape_raster_KiB"] = f.shapeKiB;
    state.counters["layer_commands"] = f.layerCommands;
    state.counters["shape_rasters_per_frame"] = f.shapeRasters;
    state.counters["text_rasters_per_frame"] = f.textRasters;
}

void BM_IdleFrame(benchmark::State& state) { Bench(state, Scene::Idle); }
void BM_MergeFrame(benchmark::State& state) { Bench(state, Scene::Merge); }
void BM_MergeFrameWarm(benchmark::State& state) { Bench(state, Scene::MergeWarm); }
void BM_FullFrame(benchmark::State& state) { Bench(state, Scene::Full); }
void BM_MergeFrameUnrendered(benchmark::State& state) { Bench(state, Scene::MergeUnrendered); }

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({540, 960})->Args({1080, 2340})->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_IdleFrame)->Apply(Sizes);
BENCHMARK(BM_MergeFrame)->Apply(Sizes);
BENCHMARK(BM_MergeFrameWarm)->Apply(Sizes);
BENCHMARK(BM_FullFrame)->Apply(Sizes);
BENCHMARK(BM_MergeFrameUnrendered)->Args({540, 960})->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
