// Start-up and exit of the real program, each run in a fresh data folder (a first start).
//
// ProcessToFirstFrame starts `linkfall --headless --fixed-dt 16 --frames 1` and stops the clock when
// the program reports its first drawn frame: process creation, dynamic linking, option parsing,
// data folder and log, SDL, the offscreen renderer, the audio device, the first scene and one
// frame. ProcessToExit is the same run to its end. InitToFirstFrame does the engine's share inside
// this process (no scenes of the game there).
//
// ProcessToBoard runs the game on the real clock, as a player starts it, until the log says the
// board is on screen (the first frame presented once the loading curtain begins to lift), then
// asks it to quit (SIGTERM, which the program turns into a quit) and waits for the end:
//   board_frame  the frame that showed the board
//   exit_ms      from the quit request to the end of the process
// "headless" uses the offscreen surface; "window" a real window on $DISPLAY (run the benchmark
// under xvfb-run for it; it is skipped without a display). Target: the board within 100 ms of the
// start headless.
//
// Another build of the game can be measured with the same runs: LINKFALL_BENCH_BINARY names its
// program, and LINKFALL_BENCH_BOARD_LINE the log line to take for the board where that build
// does not log "board on screen".
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runner/Engine.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path ScratchDir() {
    static std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "linkfall-bench-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
    return dir;
}

std::string Binary() {
    const char* other = std::getenv("LINKFALL_BENCH_BINARY");
    return other && *other ? other : LINKFALL_BINARY;
}

std::string BoardLine() {
    const char* other = std::getenv("LINKFALL_BENCH_BOARD_LINE");
    return other && *other ? other : "board on screen";
}

std::string FreshDataDir() {
    static int runs = 0;
    return (ScratchDir() / ("data-" + std::to_string(++runs))).string();
}

struct Timings {
    double marked = -1;     // seconds from the start to the line looked for
    double exit = -1;       // seconds from the start to the end of the process
    double quitToExit = -1; // seconds from the quit request to the end (with quitOnMark)
    long markedFrame = -1;  // the frame number on that line, when it names one
};

// Starts linkfall with its standard error on a pipe and waits for the line containing `mark`;
// with `quitOnMark` it then sends SIGTERM. `env` entries ("NAME=value") replace the environment's.
Timings RunOnce(const std::vector<std::string>& args, const std::string& mark, bool quitOnMark,
                const std::vector<std::string>& env = {}) {
    Timings t;
    std::vector<char*> argv;
    std::vector<std::string> owned = args;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envOwned;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto sameName = [&entry](const std::string& r) { return entry.rfind(r.substr(0, r.find('=') + 1), 0) == 0; };
        if (std::none_of(env.begin(), env.end(), sameName)) envOwned.push_back(entry);
    }
    envOwned.insert(envOwned.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envOwned) envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return t;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto started = Clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return t;
    }
    std::string seen;
    Clock::time_point quitAt{};
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, size_t(n));
        if (t.marked >= 0) continue;
        const size_t at = seen.find(mark);
        if (at == std::string::npos) continue;
        t.marked = std::chrono::duration<double>(Clock::now() - started).count();
        if (const size_t frame = seen.find("frame ", at); frame != std::string::npos)
            t.markedFrame = std::strtol(seen.c_str() + frame + 6, nullptr, 10);
        if (quitOnMark) {
            quitAt = Clock::now();
            kill(pid, SIGTERM);
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto ended = Clock::now();
    t.exit = std::chrono::duration<double>(ended - started).count();
    if (quitAt != Clock::time_point{}) t.quitToExit = std::chrono::duration<double>(ended - quitAt).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) t = Timings{};
    return t;
}

void ProcessRun(benchmark::State& state, bool toExit) {
    for (auto _ : state) {
        Timings t = RunOnce({Binary(), "--headless", "--verbose", "--fixed-dt", "16", "--frames", "1",
                             "--data-dir", FreshDataDir(), "--assets", LINKFALL_TEST_ASSETS},
                            "first frame drawn", false);
        double seconds = toExit ? t.exit : t.marked;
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

void ProcessToBoard(benchmark::State& state, bool window) {
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    double frames = 0, exitMs = 0;
    for (auto _ : state) {
        std::vector<std::string> args{Binary(), "--verbose", "--seed", "7", "--data-dir", FreshDataDir(),
                                      "--assets", LINKFALL_TEST_ASSETS};
        if (!window) args.push_back("--headless");
        std::vector<std::string> env{"SDL_AUDIODRIVER=dummy"};
        if (window) env.push_back("SDL_VIDEODRIVER=x11");
        Timings t = RunOnce(args, BoardLine(), true, env);
        if (t.marked < 0 || t.quitToExit < 0) {
            state.SkipWithError("linkfall failed or never showed the board");
            break;
        }
        state.SetIterationTime(t.marked);
        frames += double(t.markedFrame);
        exitMs += t.quitToExit * 1000;
    }
    state.counters["board_frame"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["exit_ms"] = benchmark::Counter(exitMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(ProcessToBoard, headless, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(ProcessToBoard, window, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
