// No frame may wait on a name lookup, and leaving must not either. The test runs its own binary
// again as a child with a resolver that takes a minute (tests/net/slow_resolver.c, preloaded):
// the child sends, polls, cancels and exits while every lookup is still asleep. A client that
// waited on a lookup anywhere would hold the child for that minute.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ScratchDir.h"
#include "engine/net/HttpClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildMode = "LINKFALL_SLOW_RESOLVER_CHILD";

size_t Lookups(const char* mark) {
    std::error_code ec;
    auto size = std::filesystem::file_size(mark, ec);
    return ec ? 0 : size_t(size);
}

eng::HttpRequest SlowGet(int timeoutMs) {
    eng::HttpRequest request;
    request.url = "http://center.slow.test:9/";
    request.timeoutMs = timeoutMs;
    request.connectTimeoutMs = timeoutMs;
    return request;
}

// The child's part; returns its exit status and prints the slowest Poll.
int RunChild() {
    const char* mark = std::getenv("SLOW_RESOLVER_MARK");
    if (!mark) return 3;
    double worstMs = 0;
    int status = 0;
    {
        eng::HttpClient client;
        auto poll = [&] {
            auto started = Clock::now();
            client.Poll();
            worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            std::this_thread::sleep_for(2ms);
        };
        // 1. A time-out while the name is still being looked up.
        std::optional<eng::HttpResponse> answer;
        client.Send(SlowGet(300), [&](const eng::HttpResponse& r) { answer = r; });
        while (!answer) poll();
        if (answer->Ok() || !answer->timedOut) status = 4;
        // 2. A cancel while the name is still being looked up.
        size_t before = Lookups(mark);
        auto id = client.Send(SlowGet(60000), [&](const eng::HttpResponse&) { status = 5; });
        while (Lookups(mark) == before) poll();
        client.Cancel(id);
        for (int i = 0; i < 20; ++i) poll();
        // 3. The client goes while a lookup is still asleep.
        before = Lookups(mark);
        client.Send(SlowGet(60000), [&](const eng::HttpResponse&) { status = 6; });
        while (Lookups(mark) == before) poll();
    }
    std::printf("slowest poll %.3f ms\n", worstMs);
    std::fflush(stdout);
    return status;
}

// The child mode starts before the tests do and never reaches them.
const bool g_child = [] {
    if (std::getenv(kChildMode)) std::_Exit(RunChild());
    return false;
}();

struct ChildResult {
    int status = -1;  // the exit status; -1 when it had to be killed
    std::string out;
};

ChildResult RunSlowChild(const ScratchDir& dir, std::chrono::seconds limit) {
    std::string mark = (dir / "lookups").string(), out = (dir / "out.txt").string();
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen(out.c_str(), "w", stdout);
        setenv(kChildMode, "1", 1);
        setenv("SLOW_RESOLVER_MARK", mark.c_str(), 1);
        setenv("SLOW_RESOLVER_MS", "60000", 1);
        setenv("LD_PRELOAD", SLOW_RESOLVER_LIBRARY, 1);
        // The shim comes before the sanitizer's runtime; the lookups it leaves asleep at the exit
        // are the point of the test, not leaks.
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
        execl("/proc/self/exe", "/proc/self/exe", static_cast<char*>(nullptr));
        _exit(127);
    }
    ChildResult result;
    if (pid < 0) return result;
    auto giveUp = Clock::now() + limit;
    int wstatus = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &wstatus, WNOHANG)) == 0 || (ended < 0 && errno == EINTR)) {
        if (Clock::now() >= giveUp) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            result.out = ScratchDir::ReadBytes(out);
            return result;
        }
        std::this_thread::sleep_for(20ms);
    }
    if (ended == pid && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    result.out = ScratchDir::ReadBytes(out);
    return result;
}

}  // namespace

TEST(SlowResolver, NeitherFramesNorTheExitWaitForALookup) {
    ScratchDir dir;
    // Each lookup sleeps 60 s; the child needs well under a second of real work.
    ChildResult child = RunSlowChild(dir, 30s);
    ASSERT_NE(child.status, -1) << "the child waited on a lookup; its output: " << child.out;
    EXPECT_EQ(child.status, 0) << "4: no time-out, 5: a cancelled transfer answered, 6: a late answer; "
                               << child.out;
    EXPECT_NE(child.out.find("slowest poll"), std::string::npos) << child.out;
    std::printf("%s", child.out.c_str());
}
