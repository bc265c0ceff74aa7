// `linkfall --autoplay 1000` in headless fixed-step mode, as a child process: the CPU time it takes
// (user + system), the moves and frames per CPU second, and its peak resident memory. Once with
// --no-render (target: at least 1000 moves per CPU second) and once drawing every frame into the
// offscreen 540 x 960 surface (frames per CPU second). Targets for both: peak memory under 40 MB.
// The drawn run once more with the reference center on loopback: the game on line, with its
// reward pop-ups and curl loaded, as a player with a network has it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/format/Json.h"
#include "zav/ReferenceServer.h"

extern char** environ;

namespace {

constexpr int Moves = 1000;

struct Run {
    bool ok = false;
    std::string error;
    double cpuSeconds = 0;
    double peakMb = 0;
    double frames = 0;
};

std::filesystem::path Scratch() {
    static std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "linkfall-bench-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
    return dir;
}

// A settings file that points the game's center and analytics at `url`.
std::string OnlineSettings(const std::string& url, const std::string& secret) {
    std::string path = (Scratch() / "online.json").string();
    std::ofstream(path) << "{\"center\": {\"base_url\": \"" << url << "\", \"secret\": \"" << secret
                        << "\"}, \"analytics\": {\"url\": \"" << url << "/logstores/sdklog/track\"}}";
    return path;
}

Run Autoplay(bool render, int round, const std::string& settings = {}) {
    Run run;
    std::filesystem::path data = Scratch() / ("data" + std::to_string(round) + (render ? "r" : "n"));
    std::filesystem::path dump = data.string() + ".json";
    std::filesystem::remove_all(data);
    std::vector<std::string> args{LINKFALL_BINARY, "--headless", "--fixed-dt", "16", "--seed", "7",
                                  "--autoplay", std::to_string(Moves), "--data-dir", data.string(),
                                  "--dump", dump.string()};
    if (!render) args.push_back("--no-render");
    if (!settings.empty()) args.insert(args.end(), {"--settings", settings});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, LINKFALL_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.error = "cannot start linkfall";
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = "linkfall failed";
        return run;
    }
    auto seconds = [](timeval t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMb = usage.ru_maxrss / 1024.0;
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = eng::ParseJson(text.str(), nullptr);
    if (!parsed || !parsed->contains("frame")) {
        run.error = "no dump";
        return run;
    }
    run.frames = (*parsed)["frame"].get<double>();
    run.ok = true;
    return run;
}

void Measure(benchmark::State& state, bool render, bool online = false) {
    std::optional<zavtest::ReferenceServer> center;
    std::string settings;
    if (online) {
        const std::string secret = "bench-secret";
        center.emplace(LINKFALL_CENTER_BINARY, LINKFALL_CENTER_RULES, secret, std::vector<std::string>{}, true);
        settings = OnlineSettings(center->Url(), secret);
    }
    int round = 0;
    double cpu = 0, frames = 0, peak = 0;
    for (auto _ : state) {
        Run run = Autoplay(render, round++, settings);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.cpuSeconds);
        cpu += run.cpuSeconds;
        frames += run.frames;
        peak = std::max(peak, run.peakMb);
    }
    state.counters["moves_per_cpu_s"] = Moves * double(round) / cpu;
    state.counters["frames_per_cpu_s"] = frames / cpu;
    state.counters["frames_per_move"] = frames / (Moves * double(round));
    state.counters["peak_rss_mb"] = peak;
}

void BM_Autoplay1000NoRender(benchmark::State& state) { Measure(state, false); }
void BM_Autoplay1000Render540x960(benchmark::State& state) { Measure(state, true); }
void BM_Autoplay1000Render540x960Online(benchmark::State& state) { Measure(state, true, true); }

}  // namespace

BENCHMARK(BM_Autoplay1000NoRender)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Autoplay1000Render540x960)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Autoplay1000Render540x960Online)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
