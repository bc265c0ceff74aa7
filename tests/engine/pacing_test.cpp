// The real-clock loop keeps to the display's pace and sleeps out the rest of each frame, also
// where nothing waits for a display (headless, a software renderer): a game left open must not
// keep a core busy. "Does it sleep at all" checks, with bounds far from what a loaded machine
// gives either way: a spinning loop burns the whole time in CPU.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RunLinkfall.h"

using linkfall_test::TempDir;

namespace {

// User and system CPU time of a running process, from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold spaces) in parentheses; utime and stime are
    // the 14th and 15th of the whole line.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// A real-clock headless game left alone: the CPU it uses over `window` once it has started.
double IdleCpu(const std::vector<std::string>& extra, std::chrono::seconds window) {
    TempDir dir;
    std::vector<std::string> args{"--headless", "--data-dir", (dir / "data").string(), "--assets",
                                  LINKFALL_TEST_ASSETS, "--seed", "7"};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string logFile = (dir / "data" / "linkfall.log").string();
    const pid_t pid = linkfall_test::SpawnLinkfall(args, dir.Path());
    if (pid < 0) return -1;
    double used = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline &&
           linkfall_test::ReadAll(logFile).find("GameStart") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (std::chrono::steady_clock::now() < deadline) {
        // The start-up's own animations (the loading curtain) end within a second.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double before = CpuSeconds(pid);
        std::this_thread::sleep_for(window);
        used = CpuSeconds(pid) - before;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return used;
}

TEST(RealClockPacing, TwoIdleSecondsWithoutDrawingCostAlmostNoCpu) {
    const double cpu = IdleCpu({"--no-render"}, std::chrono::seconds(2));
    ASSERT_GE(cpu, 0) << "the game did not start";
    EXPECT_LT(cpu, 0.2) << "the loop did not sleep";
}

TEST(RealClockPacing, ASoftwareRendererIsNotTrustedToWaitForTheDisplay) {
    // The offscreen software renderer claims to wait for the display and returns at once; the
    // idle board's hint pulse is drawn, the rest of each frame slept.
    const double cpu = IdleCpu({}, std::chrono::seconds(2));
    ASSERT_GE(cpu, 0) << "the game did not start";
    EXPECT_LT(cpu, 1.0) << "the loop kept a core busy";
}

}  // namespace
