// The main-thread dispatcher: work from other threads runs on the main thread, in order.
#include <atomic>
#include <thread>

#include "PlinthKit.h"

namespace plinth_test {
namespace {

// Posts work to the main-thread dispatcher from other threads and from the test itself, then steps
// frames by hand to see when, where and whether it runs. SetUp puts the dispatcher on an object
// that a test can destroy; posting goes through static calls that take no reference to it.
// RunNextFrame also takes a guard tied to an owner's lifetime, while Enqueue takes the action
// alone.
class DispatcherTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        _object = &eng::GameObject::Create("Kit");
        _object->AddComponent<MainThreadDispatcher>();
    }
    eng::GameObject* _object = nullptr;
};

TEST_F(DispatcherTest, WorkFromManyThreadsRunsOnTheMainThreadInEachThreadsOrder) {
    constexpr int Threads = 6, Each = 400;
    const std::thread::id main = std::this_thread::get_id();
    // One list per posting thread, filled by the posted actions. They need no lock as long as
    // those actions run on the main thread, which allOnMain checks.
    std::vector<std::vector<int>> seen(Threads);
    bool allOnMain = true;
    eng::Lifetime alive;
    // Holds the posting threads back until all six exist, so that their posts overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < Each; ++i)
                MainThreadDispatcher::RunNextFrame(alive.GetGuard(), [&, t, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == main;
                    seen[t].push_back(i);
                });
        });
    go = true;
    // The main thread keeps draining while the others post.
    for (int f = 0; f < 200; ++f) Frame();
    for (auto& th : threads) th.join();
    // Nothing can be posted after the joins: one frame drains what is left and the next runs it.
    Frames(2);
    EXPECT_TRUE(allOnMain);
    for (int t = 0; t < Threads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(Each)) << "thread " << t;
        for (int i = 0; i < Each; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST_F(DispatcherTest, AnActionWaitsOneFrameAndNotMore) {
    eng::Lifetime alive;
    int runs = 0;
    // Joined at once, so the action is queued before the first Frame and the frame counts below
    // are exact.
    std::thread([&] { MainThreadDispatcher::RunNextFrame(alive.GetGuard(), [&] { ++runs; }); }).join();
    Frame();
    EXPECT_EQ(runs, 0) << "drained this frame, run the next";
    Frame();
    EXPECT_EQ(runs, 1);
    MainThreadDispatcher::Enqueue([&] { ++runs; });
    Frame();
    EXPECT_EQ(runs, 2) << "a plain action runs in the drain itself";
}

TEST_F(DispatcherTest, NothingRunsForAnOwnerThatDiedOrWithoutADispatcher) {
    int runs = 0;
    {
        eng::Lifetime owner;
        MainThreadDispatcher::RunNextFrame(owner.GetGuard(), [&] { ++runs; });
        // This frame drains the action while its owner lives. The owner dies before the frame that
        // would run it, so the guard has to count at the run too.
        Frame();
    }
    Frame();
    EXPECT_EQ(runs, 0);

    eng::Lifetime alive;
    MainThreadDispatcher::RunNextFrame(alive.GetGuard(), [&] { ++runs; });
    eng::GameObject::Destroy(*_object);
    Frames(3);
    EXPECT_EQ(runs, 0) << "queued work dies with the dispatcher";
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    MainThreadDispatcher::Enqueue([&] { ++runs; });
    Frames(2);
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace plinth_test
