// Time from process start to the first rendered frame, headless.
//
// ProcessToFirstFrame starts `linkfall --headless --fixed-dt 16 --frames 1` and stops the clock when
// the program reports its first drawn frame: process creation, dynamic linking, option parsing,
// data folder and log, SDL, the offscreen renderer, the audio device, the first scene and one
// frame. ProcessToExit is the same run to its end. InitToFirstFrame does the engine's share inside
// this process (no scenes of the game there). Target: first frame under 100 ms.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runner/Engine.h"

extern char** environ;

namespace {

std::filesystem::path ScratchDir() {
    static std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "linkfall-bench-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
    return dir;
}

// Starts linkfall with its standard error on a pipe; returns the seconds until the line that
// says the first frame was drawn (the engine logs it right after presenting that frame), and the
// seconds until the process ended. Negative on failure.
struct Timings {
    double firstFrame = -1, exit = -1;
};

Timings RunOnce(std::vector<char*>& argv) {
    Timings t;
    int fds[2];
    if (pipe(fds) != 0) return t;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return t;
    }
    std::string seen;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, size_t(n));
        if (t.firstFrame < 0 && seen.find("first frame drawn") != std::string::npos)
            t.firstFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    t.exit = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) t.firstFrame = t.exit = -1;
    return t;
}

void ProcessRun(benchmark::State& state, bool toExit) {
    std::string dataDir = (ScratchDir() / "data").string();
    std::vector<std::string> args{LINKFALL_BINARY, "--headless", "--fixed-dt", "16", "--frames", "1",
                                  "--data-dir", dataDir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        Timings t = RunOnce(argv);
        double seconds = toExit ? t.exit : t.firstFrame;
        if (seconds < 0) {
            state.SkipWithError("linkfall failed or never drew a frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// Process start to the first frame on screen (the offscreen surface).
void ProcessToFirstFrame(benchmark::State& state) { ProcessRun(state, false); }
// The same run to the end of the process, shutdown included.
void ProcessToExit(benchmark::State& state) { ProcessRun(state, true); }
BENCHMARK(ProcessToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(ProcessToExit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void InitToFirstFrame(benchmark::State& state) {
    eng::log::SetStderr(false);
    eng::Options options;
    options.headless = true;
    options.fixedDtMs = 16;
    for (auto _ : state) {
        eng::Engine engine(options);
        if (auto error = engine.Init()) {
            state.SkipWithError(error->c_str());
            break;
        }
        engine.Start();
        engine.RunFrame();
        state.PauseTiming();
        engine.Shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(InitToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
