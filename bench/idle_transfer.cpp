// A still game with one slow transfer in flight: the real-clock loop, headless and without
// drawing, while a loopback server takes 3 s to answer. Frames stepped and whole-process CPU
// over those 3 s, side by side with the same scene run the old way, where a transfer in flight
// kept the loop at the display's pace (emulated by a frame update of the every-frame cadence
// registered while the transfer runs).
//
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/bench/bench_idle_transfer
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/app/EventBus.h"
#include "engine/app/FrameUpdates.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"
#include "engine/runner/Engine.h"
#include "engine/task/Scheduler.h"

namespace {

constexpr auto kAnswerAfter = std::chrono::seconds(3);

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Accepts one connection on a loopback port and answers it after kAnswerAfter.
class SlowServer {
public:
    SlowServer() {
        _listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_listener < 0 || bind(_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(_listener, 1) != 0 || getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            const int client = accept(_listener, nullptr, nullptr);
            if (client < 0) return;
            std::this_thread::sleep_for(kAnswerAfter);
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nlate";
            [[maybe_unused]] ssize_t sent = send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(client);
        });
    }
    ~SlowServer() {
        shutdown(_listener, SHUT_RDWR);
        if (_thread.joinable()) _thread.join();
        if (_listener >= 0) close(_listener);
    }
    int Port() const { return _port; }

private:
    int _listener = -1;
    int _port = 0;
    std::thread _thread;
};

void IdleWithSlowTransfer(benchmark::State& state, bool oldWay) {
    eng::log::SetStderr(false);
    for (auto _ : state) {
        eng::Options options;
        options.headless = true;
        options.noRender = true;
        auto engine = std::make_unique<eng::Engine>(options);
        if (auto error = engine->Init()) {
            state.SkipWithError(error->c_str());
            return;
        }
        SlowServer server;
        if (server.Port() == 0) {
            state.SkipWithError("no loopback port");
            return;
        }
        eng::Subscription awake;
        if (oldWay)
            awake = eng::FrameUpdates::Main().Subscribe([] {}, 0, eng::FrameUpdates::Cadence::EveryFrame);
        eng::HttpRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/slow";
        request.timeoutMs = 15000;
        bool answered = false;
        eng::HttpClient::Main().Send(std::move(request), [&](const eng::HttpResponse& r) {
            answered = r.status == 200;
            awake.Dispose();
            engine->Quit(0);
        });
        eng::Subscription fallback = eng::Timer::After(10000, [&] { engine->Quit(1); }, false);
        const double cpuBefore = CpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        engine->Run();
        const double cpu = CpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        state.counters["frames"] = double(eng::Time().frameCount);
        state.counters["cpu_ms"] = cpu * 1000;
        state.counters["cpu_share_%"] = wall > 0 ? 100 * cpu / wall : 0;
        state.counters["answered"] = answered ? 1 : 0;
        fallback.Dispose();
        engine->Shutdown();
        eng::EventBus::Main().Clear();
    }
}

}  // namespace

BENCHMARK_CAPTURE(IdleWithSlowTransfer, old_display_pace, true)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleWithSlowTransfer, sleeping, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
