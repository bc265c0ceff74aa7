/*
 * Drives an object pool through renting, returning, preloading and disposal, with simulated frames
 * in place of real time. BallPool overrides the pool's two hooks to record the frame of each
 * creation and to count returns, and the tests read those records to see what the pool did.
 * Instances hang under a shared root object, so they can also be found as its children. Preloads
 * are tasks that move on only when the kernel helpers run frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pool/ObjectPool.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "kernel_loop.h"

using namespace eng;

namespace {

struct Ball : Component {
    int shows = 0;
};

// Counts what the pool asks of it, per frame.
class BallPool : public ObjectPool<Ball> {
public:
    // Only a reference is kept, so the root has to outlive the pool.
    explicit BallPool(GameObject& root) : _root(root) {}
    std::vector<uint64_t> madeInFrame;  // frame count at each CreateInstance
    int returns = 0;

protected:
    Ball& CreateInstance() override {
        madeInFrame.push_back(Time().frameCount);
        // The frame is recorded first, so the size is already counted up and names start at Ball1.
        auto& go = GameObject::Create("Ball" + std::to_string(madeInFrame.size()), &_root);
        return go.AddComponent<Ball>();
    }
    void OnBeforeReturn(Ball& ball) override {
        ++returns;
        // Undoes what a renter may have changed, then hands on to the base class's own handling.
        ball.transform().SetLocalScale({1, 1, 1});
        ObjectPool<Ball>::OnBeforeReturn(ball);
    }

private:
    GameObject& _root;
};

class ObjectPoolTest : public ::testing::Test {
protected:
    ObjectPoolTest() : root(GameObject::Create("[Ball]")) {}
    // The body runs before the members are destroyed, so both resets happen while the kernel
    // fixture still exists.
    ~ObjectPoolTest() override {
        kernel::Reset();
        SceneManager::Reset();
    }
    // Declared before root because members are initialised in this order: the fixture must be up
    // before the first object is created.
    kernel::Fixture kernel;
    GameObject& root;
};

TEST_F(ObjectPoolTest, RentActivatesReturnDeactivatesAndInstancesAreReused) {
    BallPool pool(root);
    Ball& a = pool.Rent();
    EXPECT_EQ(pool.madeInFrame.size(), 1u) << "an empty pool makes one";
    EXPECT_TRUE(a.gameObject().ActiveSelf());
    a.transform().SetLocalScale({3, 3, 3});
    pool.Return(a);
    EXPECT_FALSE(a.gameObject().ActiveSelf());
    EXPECT_EQ(a.transform().LocalScale(), Vec3(1, 1, 1)) << "OnBeforeReturn ran";
    EXPECT_EQ(pool.PooledCount(), 1u);
    Ball& again = pool.Rent();
    EXPECT_EQ(&again, &a);
    EXPECT_TRUE(again.gameObject().ActiveSelf());
    EXPECT_EQ(pool.madeInFrame.size(), 1u);
}

TEST_F(ObjectPoolTest, ReturningTwiceDoesNotHandTheInstanceOutTwice) {
    BallPool pool(root);
    Ball& a = pool.Rent();
    pool.Return(a);
    pool.Return(a);
    EXPECT_EQ(pool.PooledCount(), 1u);
    EXPECT_EQ(pool.returns, 1);
    Ball& first = pool.Rent();
    // One instance was pooled, so this call has to make a new one. A pool that had stored the
    // double return twice would hand out the same ball again.
    Ball& second = pool.Rent();
    EXPECT_NE(&first, &second);
}

TEST_F(ObjectPoolTest, PreloadMakesAtMostKPerFrame) {
    BallPool pool(root);
    Task<> preload = pool.PreloadAsync(12, 5);
    EXPECT_EQ(pool.madeInFrame.size(), 5u) << "the first batch is made at once";
    kernel::FramesUntil([&] { return preload.Done(); });
    // Twelve at five per frame gives batches of 5, 5 and 2, in frames 0, 1 and 2.
    EXPECT_EQ(pool.madeInFrame, (std::vector<uint64_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(Time().frameCount, 2u) << "done with the last batch, no extra frame";
    EXPECT_EQ(pool.PooledCount(), 12u);
    for (auto& child : root.Children()) EXPECT_FALSE(child->ActiveSelf()) << "preloaded instances wait inactive";
}

TEST_F(ObjectPoolTest, PreloadCountsWhatThePoolAlreadyHolds) {
    BallPool pool(root);
    Ball& a = pool.Rent();
    Ball& b = pool.Rent();
    pool.Return(a);
    pool.Return(b);
    // The count is a target for the pool, not a number to add: two are held already, so one more
    // is made and the total is 3.
    Task<> preload = pool.PreloadAsync(3, 1);
    kernel::FramesUntil([&] { return preload.Done(); });
    EXPECT_EQ(pool.madeInFrame.size(), 3u);
    EXPECT_EQ(pool.PooledCount(), 3u);
}

TEST_F(ObjectPoolTest, DisposeDestroysPooledInstancesOnly) {
    BallPool pool(root);
    // A batch as large as the count makes all three at once, so no frame has to run before the
    // Rent below.
    Task<> preload = pool.PreloadAsync(3, 3);
    Ball& rented = pool.Rent();
    // Guards are taken before the disposal because they can still be asked about an object once it
    // is gone.
    std::vector<Guard> pooled;
    for (auto& child : root.Children())
        if (&child->GetComponent<Ball>()->gameObject() != &rented.gameObject()) pooled.push_back(child->GetGuard());
    ASSERT_EQ(pooled.size(), 2u);
    pool.DisposePool();
    for (auto& g : pooled) EXPECT_FALSE(g.Alive());
    EXPECT_TRUE(rented.gameObject().GetGuard().Alive());
    EXPECT_EQ(pool.PooledCount(), 0u);
}

TEST_F(ObjectPoolTest, DisposeOrDestructionStopsARunningPreload) {
    auto pool = std::make_unique<BallPool>(root);
    Task<> preload = pool->PreloadAsync(10, 2);
    kernel::Frame();
    // Two are made by the call itself and two by the single frame: 4 of the 10.
    EXPECT_EQ(pool->madeInFrame.size(), 4u);
    pool->DisposePool();
    kernel::Frames(5);
    EXPECT_TRUE(preload.Done());
    EXPECT_EQ(pool->madeInFrame.size(), 4u);

    Task<> second = pool->PreloadAsync(10, 2);
    // The task is still held and unfinished here, so it outlives the pool it was filling.
    pool.reset();
    kernel::Frames(5);  // must not touch the destroyed pool
    EXPECT_TRUE(second.Done());
}

TEST_F(ObjectPoolTest, AnInstanceDestroyedFromOutsideIsForgotten) {
    BallPool pool(root);
    Ball& a = pool.Rent();
    pool.Return(a);
    GameObject::Destroy(a.gameObject());
    EXPECT_EQ(pool.PooledCount(), 0u);
    Ball& fresh = pool.Rent();
    EXPECT_NE(&fresh, &a);
    EXPECT_EQ(pool.madeInFrame.size(), 2u);
}

}  // namespace
