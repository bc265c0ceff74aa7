// What an idle board costs in a real window on the real clock: the game boots from seed 7 in this
// process, makes one move (a chain of three fives), and is then measured while its board stands
// still and while its hint pulses (the hint starts five seconds after the move and runs until the
// next one):
//   cpu_pct       CPU of the whole process (every thread) over the span, in % of one core
//   presents_s    frames presented per second over the span
//   shapes_frame  shapes rasterised per presented frame (a pulse through sizes made again and again)
//   texts_frame   texts rasterised per presented frame
//   shape_KiB     the shape cache's textures at the end of the span
// StillBoard/<w>/<h> measures from 1.5 s to 4.5 s after the move, HintPulse/<w>/<h> 20 s from 6 s
// after it, in a window of w x h pixels.
// Target: under 5 % of a core while the hint pulses, and no present at all while the board is still.
//
// Run it under a display with the renderer to measure, for example:
//   xvfb-run -s "-screen 0 1080x1920x24" env SDL_RENDER_DRIVER=software build/bench/bench_window_idle
//   xvfb-run -s "-screen 0 1080x1920x24" env SDL_RENDER_DRIVER=opengl build/bench/bench_window_idle
// or without SDL_RENDER_DRIVER for the game's own choice (the software renderer where OpenGL is a
// CPU rasteriser, as under Xvfb).
// Without a display it is skipped.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "boot/GameScenes.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeCache.h"
#include "engine/render/TextRaster.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Options.h"
#include "engine/runner/Script.h"

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Span {
    double cpuSeconds = 0;
    uint64_t presents = 0;
    uint64_t shapes = 0, texts = 0;
    size_t shapeBytes = 0;
    double seconds = 0;
    bool ok = false;
};

// Boots the game in a window of width x height, runs the move and a wait of `settleMs`, then
// measures `seconds`.
Span MeasureAfterMove(int width, int height, int settleMs, double seconds) {
    Span span;
    eng::log::SetStderr(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "linkfall-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return span;
    const std::filesystem::path dir = pattern;
    eng::Platform::SetDataDir(dir);
    eng::Platform::SetAssetsDir(LINKFALL_TEST_ASSETS);
    eng::Options options;
    options.seed = 7;
    options.screenWidth = width;
    options.screenHeight = height;
    options.screenGiven = true;
    options.dataDir = dir;
    eng::Rng().Seed(7);
    {
        eng::Engine engine(options);
        if (!engine.Init()) {
            game::RegisterScenes();
            const eng::ParsedScript script =
                eng::ParseScript("chain 2 0 3 0 4 0\nwait " + std::to_string(settleMs) + "\n");
            double cpuAtStart = 0;
            uint64_t presentsAtStart = 0, shapesAtStart = 0, textsAtStart = 0;
            std::chrono::steady_clock::time_point startedAt;
            std::thread stopper;
            engine.SetScript(script.commands, [&] {
                cpuAtStart = ProcessCpuSeconds();
                presentsAtStart = engine.PresentedFrames();
                shapesAtStart = eng::Renderer::Main().Shapes().Rasterisations();
                textsAtStart = eng::TextRaster::Rasterisations();
                startedAt = std::chrono::steady_clock::now();
                // A quit event ends the loop's sleep as a player's closing the window would.
                stopper = std::thread([seconds] {
                    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                });
                return true;
            });
            engine.Start();
            const int status = engine.Run();
            if (stopper.joinable()) {
                span.cpuSeconds = ProcessCpuSeconds() - cpuAtStart;
                span.presents = engine.PresentedFrames() - presentsAtStart;
                span.shapes = eng::Renderer::Main().Shapes().Rasterisations() - shapesAtStart;
                span.texts = eng::TextRaster::Rasterisations() - textsAtStart;
                span.shapeBytes = eng::Renderer::Main().Shapes().Bytes();
                span.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count();
                span.ok = status == 0;
                stopper.join();
            }
        }
        engine.Shutdown();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return span;
}

void Measure(benchmark::State& state, int settleMs, double seconds) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run it under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        const Span span = MeasureAfterMove(int(state.range(0)), int(state.range(1)), settleMs, seconds);
        if (!span.ok || span.seconds <= 0) {
            state.SkipWithError("the game did not run in a window");
            return;
        }
        state.SetIterationTime(span.seconds);
        state.counters["cpu_pct"] = 100.0 * span.cpuSeconds / span.seconds;
        state.counters["presents_s"] = double(span.presents) / span.seconds;
        const double presents = double(std::max<uint64_t>(span.presents, 1));
        state.counters["shapes_frame"] = double(span.shapes) / presents;
        state.counters["texts_frame"] = double(span.texts) / presents;
        state.counters["shape_KiB"] = double(span.shapeBytes) / 1024;
    }
}

void StillBoard(benchmark::State& state) { Measure(state, 1500, 3); }
void HintPulse(benchmark::State& state) { Measure(state, 6000, 20); }

}  // namespace

// The window of the game's first start, and one of a phone's full size (it fits the screen of the
// xvfb-run lines above).
BENCHMARK(StillBoard)->Args({540, 960})->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(HintPulse)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
