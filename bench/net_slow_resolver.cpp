// The game on the real-time clock while every name lookup of its servers takes 12 s.
//
// Each run starts this binary again as a child with the slow resolver preloaded
// (tests/net/slow_resolver.c): the center's and the analytics' hosts end in ".slow.test", so each
// of their lookups sleeps SLOW_RESOLVER_MS and then gives 127.0.0.1, where nothing listens on port
// 9. The child boots the game headless, runs it for 25 s of frames paced at 60 Hz (the center
// retries its rules in that time, the kit its analytics), times every frame, then leaves as the
// game does, with lookups still asleep. Counters:
//   worst_frame_ms   the slowest frame; a frame that waited on a lookup would take seconds
//   frames_over_50ms frames slower than 50 ms
//   exit_ms          from the end of the last frame to the end of the process (shutdown, the HTTP
//                    client's thread, static destructors)
//   lookups          slow lookups started
// Arg 1 is that run; arg 0 is the same run with hosts that resolve at once, for comparison.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "BenchGame.h"
#include "engine/core/Settings.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kChildMode = "LINKFALL_BENCH_SLOW_RESOLVER_CHILD";
constexpr const char* kHostSetting = "LINKFALL_BENCH_HOST";
constexpr int kLookupMs = 12000;
constexpr double kRunSeconds = 25;

int64_t Nanos(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The child's part: prints its figures, one "name value" per line.
int RunChild() {
    const std::string host = std::getenv(kHostSetting) ? std::getenv(kHostSetting) : "127.0.0.1";
    const std::string base = "http://" + host + ":9";
    ::setenv("LINKFALL_CENTER_URL", base.c_str(), 1);
    ::setenv("LINKFALL_CENTER_SECRET", "bench-secret-0123", 1);
    std::filesystem::path settings = std::filesystem::temp_directory_path() /
                                     ("linkfall-bench-settings-" + std::to_string(::getpid()) + ".json");
    std::ofstream(settings) << R"({"analytics": {"url": ")" << base << R"(/track"}})";
    eng::Settings::Load(settings);
    std::filesystem::remove(settings);

    double worstMs = 0;
    int frames = 0, slow = 0;
    Clock::time_point ended;
    {
        BenchGame game(false, 540, 960, 0);
        if (!game.Ok()) return 3;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
        const auto stop = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kRunSeconds));
        auto next = Clock::now();
        while (Clock::now() < stop) {
            auto started = Clock::now();
            game.Frame();
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            worstMs = std::max(worstMs, ms);
            slow += ms > 50;
            ++frames;
            next += period;
            if (next > Clock::now())
                std::this_thread::sleep_until(next);
            else
                next = Clock::now();
        }
        ended = Clock::now();
    }
    std::printf("worst_frame_ms %.3f\nframes %d\nframes_over_50ms %d\nended_ns %lld\n", worstMs, frames, slow,
                static_cast<long long>(Nanos(ended)));
    std::fflush(stdout);
    return 0;
}

// The child mode starts before the benchmarks do and leaves through exit(), as the game leaves
// main(): the static HTTP client and its thread go the same way.
const bool g_child = [] {
    if (std::getenv(kChildMode)) std::exit(RunChild());
    return false;
}();

double Figure(const std::string& out, const std::string& name) {
    size_t at = out.find(name + " ");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + name.size() + 1);
}

void SlowResolver(benchmark::State& state) {
    const bool slowHosts = state.range(0) != 0;
    std::string mark = (std::filesystem::temp_directory_path() /
                        ("linkfall-bench-lookups-" + std::to_string(::getpid()))).string();
    for (auto _ : state) {
        std::filesystem::remove(mark);
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            setenv(kChildMode, "1", 1);
            setenv(kHostSetting, slowHosts ? "center.slow.test" : "127.0.0.1", 1);
            setenv("SLOW_RESOLVER_MARK", mark.c_str(), 1);
            setenv("SLOW_RESOLVER_MS", std::to_string(kLookupMs).c_str(), 1);
            setenv("LD_PRELOAD", SLOW_RESOLVER_LIBRARY, 1);
            execl("/proc/self/exe", "/proc/self/exe", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string out;
        char buffer[512];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        const auto exited = Clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || Figure(out, "ended_ns") < 0) {
            state.SkipWithError(("the child failed: " + out).c_str());
            break;
        }
        const int64_t ended = std::stoll(out.substr(out.find("ended_ns ") + 9));
        state.counters["worst_frame_ms"] = Figure(out, "worst_frame_ms");
        state.counters["frames"] = Figure(out, "frames");
        state.counters["frames_over_50ms"] = Figure(out, "frames_over_50ms");
        state.counters["exit_ms"] = double(Nanos(exited) - ended) / 1e6;
        std::error_code ec;
        auto lookups = std::filesystem::file_size(mark, ec);
        state.counters["lookups"] = ec ? 0 : double(lookups);
    }
    std::filesystem::remove(mark);
}
BENCHMARK(SlowResolver)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
