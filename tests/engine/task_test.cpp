/*
 * Checks the coroutine tasks together with the scheduler that wakes them. A task runs inside the
 * call that creates it up to its first wait; after that, kernel::Frame and its relatives advance
 * the frames that resume it. A task let go by Forget or by its handle's destructor is kept in a
 * registry of detached tasks until it ends or DestroyDetachedTasks is called. Scheduler and
 * registry are shared by the process, so many tests end by checking that both are empty.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Log.h"
#include "engine/task/Scheduler.h"
#include "engine/task/Task.h"
#include "HeapCount.h"
#include "kernel_loop.h"

using namespace eng;

namespace {

// Held as a member, the kernel fixture is set up before each test body and taken down after it.
class TaskTest : public ::testing::Test {
    kernel::Fixture _kernel;
};

Task<> Steps(std::vector<std::string>* steps) {
    steps->push_back("before");
    co_await NextFrame();
    steps->push_back("after");
}

Task<int> Twice(int v) {
    co_await NextFrame();
    co_return v * 2;
}

Task<int> Immediate(int v) { co_return v; }

// The flag picks where the exception arises: inside the call that starts the task, or in a later
// frame when that caller has moved on. The message is taken by value so that it lives in the
// coroutine across the wait.
Task<> Throws(std::string message, bool suspendFirst) {
    if (suspendFirst) co_await NextFrame();
    throw std::runtime_error(message);
}

// Each task notes its own delay, so the vector shows the order in which they finished.
Task<> WaitMs(int ms, std::vector<int>* done) {
    co_await Delay(ms);
    done->push_back(ms);
}

// Records its destruction, to tell "destroyed" from "resumed" in shutdown tests.
struct Probe {
    int* destroyed;
    ~Probe() { ++*destroyed; }
};

// The flag is set only if the body goes on past its wait; destroying the suspended coroutine runs
// the probe's destructor and leaves the flag alone.
Task<> Child(int* destroyed, bool* resumed) {
    Probe p{destroyed};
    co_await Delay(1000);
    *resumed = true;
}

// Parent and child hold a probe each, so one whole chain torn down adds 2 to the count.
Task<> Parent(int* destroyed, bool* resumed) {
    Probe p{destroyed};
    co_await Child(destroyed, resumed);
    *resumed = true;
}

Task<> Guarded(Guard guard, bool* after, bool* cancelled) {
    try {
        co_await Delay(500, guard);
        *after = true;
    } catch (const TaskCancelled&) {
        *cancelled = true;
        // Passed on, so that the task itself ends as cancelled and the code that handles detached
        // failures gets to see it.
        throw;
    }
}

TEST_F(TaskTest, RunsSynchronouslyUpToTheFirstSuspension) {
    std::vector<std::string> steps;
    Task<> t = Steps(&steps);
    EXPECT_EQ(steps, std::vector<std::string>{"before"});
    EXPECT_FALSE(t.Done());
    kernel::Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(t.Done());
}

TEST_F(TaskTest, ValuesFlowThroughAwaitsAndSynchronousTasksNeedNoFrame) {
    int result = 0;
    auto outer = [](int* out) -> Task<> {
        int a = co_await Immediate(4);  // completes at once: no frame passes
        int b = co_await Twice(a);
        *out = a + b;
    };
    Task<> t = outer(&result);
    // The first await has already given 4, but Twice is waiting for its frame, so nothing is
    // written yet.
    EXPECT_EQ(result, 0);
    kernel::Frame();
    // a is 4 and b is 8, hence 12.
    EXPECT_EQ(result, 12);
    EXPECT_TRUE(t.Done());
}

TEST_F(TaskTest, AwaitedExceptionReachesTheAwaiterAndIsNotLoggedAgain) {
    log::Capture capture;
    std::string caught;
    auto outer = [](std::string* out) -> Task<> {
        try {
            co_await Throws("late", true);
        } catch (const std::runtime_error& e) {
            *out = e.what();
        }
        try {
            co_await Throws("early", false);
        } catch (const std::runtime_error& e) {
            *out += std::string("+") + e.what();
        }
    };
    outer(&caught).Forget();
    // One frame is enough for both: "late" is thrown on resuming, and "early" then fails at once
    // within the same frame.
    kernel::Frame();
    EXPECT_EQ(caught, "late+early");
    EXPECT_FALSE(capture.Contains("task failed")) << "a handled exception must not be reported";
}

// Awaits `empty` and returns the error it raised ("" if none).
template <class T>
std::string AwaitEmpty(Task<T> empty) {
    // Left as it is if the await raises nothing, in which case the search for the expected text
    // fails and prints it.
    std::string error = "none";
    auto outer = [](Task<T>* t, std::string* out) -> Task<> {
        try {
            co_await *t;
        } catch (const std::logic_error& e) {
            *out = e.what();
        }
    };
    // The coroutine gets pointers to this function's locals. That holds because awaiting an empty
    // task throws without suspending, so outer has ended before the return.
    outer(&empty, &error).Forget();
    return error;
}

TEST_F(TaskTest, AwaitingAnEmptyTaskIsAnErrorNamingIt) {
    // Moving from a task leaves it empty, as the second case needs; taker now owns the coroutine.
    Task<int> moved = Immediate(3);
    Task<int> taker = std::move(moved);
    const std::pair<std::string, std::string> cases[] = {
        {AwaitEmpty(Task<int>{}), "Task<int>"},
        {AwaitEmpty(std::move(moved)), "Task<int>"},
        {AwaitEmpty(Task<std::string>{}), "Task<std::"},
        {AwaitEmpty(Task<>{}), "Task<void>"},
    };
    for (const auto& [error, name] : cases) {
        EXPECT_NE(error.find("awaited an empty " + name), std::string::npos) << error;
    }
}

TEST_F(TaskTest, FireAndForgetExceptionIsLoggedAsError) {
    log::Capture capture;
    Throws("failed at once", false).Forget();
    EXPECT_TRUE(capture.Contains("failed at once", log::Level::Error));
    Throws("failed later", true).Forget();
    // Forget only detached it; the exception does not exist until the next frame resumes the task.
    EXPECT_FALSE(capture.Contains("failed later"));
    kernel::Frame();
    EXPECT_TRUE(capture.Contains("failed later", log::Level::Error));
    EXPECT_EQ(DetachedTaskCount(), 0u);
}

TEST_F(TaskTest, DroppedTaskRunsOn) {
    std::vector<std::string> steps;
    { Task<> dropped = Steps(&steps); }
    // The handle's destructor hands the suspended coroutine to the registry instead of destroying
    // it.
    EXPECT_EQ(DetachedTaskCount(), 1u);
    kernel::Frame();
    EXPECT_EQ(steps.back(), "after");
    EXPECT_EQ(DetachedTaskCount(), 0u);
}

TEST_F(TaskTest, WhenAllWaitsForTheLastAndRethrowsTheFirstErrorInListOrder) {
    std::vector<int> done;
    std::string error;
    auto all = [](std::vector<int>* d, std::string* err) -> Task<> {
        std::vector<Task<>> tasks;
        // Each task starts as it is created, before WhenAll sees the list. "fourth" has therefore
        // failed already while "second" fails a frame later, so the error reported is picked by
        // place in the list, not by time.
        tasks.push_back(WaitMs(100, d));
        tasks.push_back(Throws("second", true));
        tasks.push_back(WaitMs(50, d));
        tasks.push_back(Throws("fourth", false));
        try {
            co_await WhenAll(std::move(tasks));
        } catch (const std::runtime_error& e) {
            *err = e.what();
        }
    };
    log::Capture capture;
    Task<> t = all(&done, &error);
    const int frames = kernel::FramesUntil([&] { return t.Done(); });
    EXPECT_EQ(done, (std::vector<int>{50, 100})) << "every task finishes before WhenAll does";
    EXPECT_EQ(error, "second");
    // Six frames make 96 ms, just short of the delay; the seventh makes 112.
    EXPECT_EQ(frames, 7) << "100 ms at 16 ms a frame";
    EXPECT_FALSE(capture.Contains("task failed")) << "the other error is WhenAll's, not a detached failure";
}

TEST_F(TaskTest, WhenAllOfSeveralArguments) {
    std::vector<int> done;
    Task<> t = WhenAll(WaitMs(30, &done), WaitMs(10, &done), WaitMs(20, &done));
    kernel::FramesUntil([&] { return t.Done(); });
    // At 16 ms a frame, the waits of 20 and 30 ms both come due in the second frame. They must
    // still wake by due time, although the longer one was started first.
    EXPECT_EQ(done, (std::vector<int>{10, 20, 30}));
}

TEST_F(TaskTest, DeadGuardCancelsTheWaitQuietly) {
    log::Capture capture;
    Lifetime owner;
    bool after = false, cancelled = false;
    Guarded(owner.GetGuard(), &after, &cancelled).Forget();
    kernel::Frame();
    owner.End();
    kernel::Frame();  // wakes early, long before its 500 ms
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(after);
    EXPECT_EQ(DetachedTaskCount(), 0u);
    // The cancelled wait must leave the scheduler as well, not linger until its 500 ms are over.
    EXPECT_EQ(Scheduler::Main().PendingCount(), 0u);
    EXPECT_TRUE(capture.Lines().empty()) << "a cancellation is not an error";
}

TEST_F(TaskTest, AwaitOnAnAlreadyDeadGuardThrowsWithoutSuspending) {
    Lifetime owner;
    owner.End();
    bool after = false, cancelled = false;
    Task<> t = Guarded(owner.GetGuard(), &after, &cancelled);
    // Done without a frame having run: the wait threw inside the call that started the task.
    EXPECT_TRUE(t.Done());
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(after);
}

TEST_F(TaskTest, ShutdownDestroysSuspendedTasksWithoutResumingThem) {
    int destroyed = 0;
    bool resumed = false;
    Parent(&destroyed, &resumed).Forget();
    // Just the child waits on the scheduler; the parent waits on the child, so the chain counts
    // once.
    EXPECT_EQ(Scheduler::Main().PendingCount(), 1u);
    DestroyDetachedTasks();
    EXPECT_EQ(destroyed, 2) << "the awaited child goes down with its parent";
    EXPECT_EQ(DetachedTaskCount(), 0u);
    EXPECT_EQ(Scheduler::Main().PendingCount(), 0u) << "the dead frame's wait was unregistered";
    // 100 frames of 0.1 s make 10 s, well past the child's delay of 1000 ms.
    kernel::Frames(100, 0.1);  // its wake time passes: nothing may touch the freed frames
    EXPECT_FALSE(resumed);
}

TEST_F(TaskTest, SchedulerClearThenDestroyIsSafeToo) {
    int destroyed = 0;
    bool resumed = false;
    Parent(&destroyed, &resumed).Forget();
    // The reverse order of the test above: the waits are forgotten first, while the suspended
    // coroutines still exist. No frame can wake them after this, and they stay in the registry
    // until it is emptied.
    Scheduler::Main().Clear();
    kernel::Frames(100, 0.1);
    EXPECT_FALSE(resumed);
    DestroyDetachedTasks();
    EXPECT_EQ(destroyed, 2);
}

// What a move does with tasks: one left to run by itself awaits others that wait on the clock
// and on the next frame.
Task<int> AfterDelay(int v) {
    co_await Delay(20);
    co_return v;
}

// Adds 1 from the delayed task and 2 from Twice, so 3 for each run.
Task<> MoveLike(int* total) {
    *total += co_await AfterDelay(1);
    co_await NextFrame();
    *total += co_await Twice(1);
}

TEST_F(TaskTest, TasksStartedAgainAndAgainAllocateNothingOnceWarm) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    int total = 0;
    auto play = [&total](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            // Three run at once, so the recycled memory has to serve several live coroutines of
            // the same kind.
            for (int k = 0; k < 3; ++k) MoveLike(&total).Forget();
            // Waiting for the registry to empty ends every coroutine of a round before the next
            // begins, leaving its memory free to be taken again.
            kernel::FramesUntil([] { return DetachedTaskCount() == 0; });
        }
    };
    play(2);  // the first rounds leave the frames to be used again
    EXPECT_EQ(HeapCount::Of([&] { play(20); }), 0u);
    // 2 warming rounds and 20 counted ones, with 3 tasks each adding 3, make 198.
    EXPECT_EQ(total, 22 * 3 * 3);
    EXPECT_EQ(DetachedTaskCount(), 0u);
}

// A move's handlers keep boards, chains and try blocks across their waits: frames of a few
// kilobytes, recycled like the small ones.
template <size_t Cells>
Task<> HoldsCells(int* total) {
    // Read again after the wait, the array has to live in the coroutine frame. With ints of 4
    // bytes, the sizes used below take from 400 to 7600 bytes for the cells alone.
    std::array<int, Cells> cells{};
    cells[size_t(*total) % Cells] = 1;
    co_await Delay(20);
    // One cell holds 1 and the others 0, so a run adds exactly 1 if its cells outlasted the wait
    // intact.
    for (int c : cells) *total += c;
}

TEST_F(TaskTest, TasksWithFramesOfSomeKilobytesAllocateNothingOnceWarm) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    int total = 0;
    auto play = [&total](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            HoldsCells<100>(&total).Forget();
            HoldsCells<600>(&total).Forget();
            HoldsCells<1100>(&total).Forget();
            HoldsCells<1900>(&total).Forget();
            kernel::FramesUntil([] { return DetachedTaskCount() == 0; });
        }
    };
    play(2);
    EXPECT_EQ(HeapCount::Of([&] { play(10); }), 0u);
    // 12 rounds of 4 tasks, each adding 1.
    EXPECT_EQ(total, 12 * 4);
}

TEST_F(TaskTest, ShutdownDestroysEveryDetachedTaskWhateverItsPlaceInTheRegistry) {
    // Taken off the registry first, last and in the middle, then the rest at shutdown.
    int destroyed = 0;
    bool resumed = false;
    std::vector<int> done;
    for (int i = 0; i < 5; ++i) Parent(&destroyed, &resumed).Forget();
    WaitMs(10, &done).Forget();
    for (int i = 0; i < 2; ++i) Parent(&destroyed, &resumed).Forget();
    WaitMs(20, &done).Forget();
    WaitMs(30, &done).Forget();
    EXPECT_EQ(DetachedTaskCount(), 10u);
    kernel::Frames(3);
    EXPECT_EQ(done, (std::vector<int>{10, 20, 30}));
    // The three short waits, started among and after the parents, have left; the 5 + 2 parents
    // remain.
    EXPECT_EQ(DetachedTaskCount(), 7u);
    DestroyDetachedTasks();
    // 7 chains with 2 probes each: every one is destroyed once, neither missed nor repeated after
    // the removals.
    EXPECT_EQ(destroyed, 14);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(DetachedTaskCount(), 0u);
}

}  // namespace
