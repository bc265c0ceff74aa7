// Time from process start to the first rendered frame, headless.
//
// ProcessToFirstFrame starts `linkfall --headless --fixed-dt 16 --frames 1` and waits for it to
// exit: process creation, dynamic linking, option parsing, data folder and log, SDL, the offscreen
// renderer, the audio device, the first scene and one drawn frame, plus the shutdown (an upper
// bound of the figure). InitToFirstFrame does the same inside this process, without the
// process creation and without the shutdown. Target: under 100 ms.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

void ProcessToFirstFrame(benchmark::State& state) {
    std::string dataDir = (ScratchDir() / "data").string();
    std::vector<std::string> args{LINKFALL_BINARY, "--headless", "--fixed-dt", "16", "--frames", "1",
                                  "--data-dir", dataDir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/tmp/e5run/bench-err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start linkfall");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::string why = WIFEXITED(status) ? "linkfall exited with " + std::to_string(WEXITSTATUS(status))
                                                : "linkfall died of signal " + std::to_string(WTERMSIG(status));
            state.SkipWithError(why.c_str());
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(ProcessToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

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
