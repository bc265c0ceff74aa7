#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "controller/EffectController.h"
#include "controller/ICamera.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/EngineComponents.h"
#include "engine/kernel_loop.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "ui/IGameUI.h"

using game::EffectController;

namespace {

// The game screen as the effects see it: three level-bar positions, nothing else.
struct LevelBarPositions : game::IGameUI {
    eng::Task<> PreLoad(bool) override { co_return; }
    void Lock() override {}
    void Unlock() override {}
    void ShowPreview(int) override {}
    void HidePreview() override {}
    void Reset() override {}
    // The three x values differ and rise along the bar, so the level-up test can tell from x alone
    // which firework has fired.
    eng::Vec3 GetPreLevelBallPosition() override { return {-3, 7, 0}; }
    eng::Vec3 GetLevelCenterPosition() override { return {0, 7, 0}; }
    eng::Vec3 GetNextLevelBallPosition() override { return {3, 7, 0}; }
};

struct NoCamera : game::ICamera {
    eng::Camera* UICamera() const override { return nullptr; }
    // Points pass through unchanged, so an effect's position can be compared directly with the one
    // the test asked for.
    eng::Vec3 GameScreenToWorldPoint(eng::Vec3 p) override { return p; }
    eng::Vec3 UIScreenToWorldPoint(eng::Vec3 p) override { return p; }
    void Init(game::Bounds) override {}
    eng::Camera* GetUICamera() override { return nullptr; }
};

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel::Reset();
        eng::RegisterEngineComponents();
        _effects = std::make_unique<EffectController>(_loader, _camera, _ui);
        eng::Task<> preload = _effects->PreLoad();
        // The preload is a coroutine that needs frames to complete. If it is still unfinished
        // afterwards, the assertion below fails and gtest skips the test body.
        kernel::FramesUntil([&] { return preload.Done(); });
        ASSERT_TRUE(preload.Done());
    }
    void TearDown() override {
        // The controller goes first, while the kernel and the scene it worked in are still as the
        // test left them.
        _effects.reset();
        kernel::Reset();
        eng::SceneManager::Reset();
    }
    // The rented (active) instances under a pool's root, with their positions.
    static std::vector<eng::ParticleSystem*> Playing(const game::EffectPool& pool) {
        std::vector<eng::ParticleSystem*> out;
        if (!pool.Root()) return out;
        for (auto& child : pool.Root()->Children())
            if (child->ActiveSelf()) out.push_back(child->GetComponent<eng::ParticleSystem>());
        return out;
    }
    // Counts idle and playing instances alike, unlike Playing, so it shows whether a pool has
    // grown.
    static size_t Instances(const game::EffectPool& pool) { return pool.Root() ? pool.Root()->Children().size() : 0; }

    eng::AssetLoader _loader{LINKFALL_TEST_ASSETS};
    LevelBarPositions _ui;
    NoCamera _camera;
    // Declared after the loader, camera and screen it is constructed with, so it is also destroyed
    // before them.
    std::unique_ptr<EffectController> _effects;
};

}  // namespace

TEST_F(EffectTest, PreloadMakesThreeOfEachUnderTheirRoots) {
    EXPECT_EQ(_effects->MergePool().Root()->Name(), "[MergeEffect]");
    EXPECT_EQ(_effects->LevelUpPool().Root()->Name(), "[LevelUpEffect]");
    EXPECT_EQ(Instances(_effects->MergePool()), 3u);
    EXPECT_EQ(Instances(_effects->LevelUpPool()), 3u);
    EXPECT_EQ(_effects->MergePool().PooledCount(), 3u);
    EXPECT_TRUE(Playing(_effects->MergePool()).empty());
}

TEST_F(EffectTest, ABurstStartsAfter30MsInTheBallsColourAndEndsBackInThePool) {
    const eng::Color red = *eng::Color::FromHtml("#f15b43");
    eng::Task<> burst = _effects->PlayMergeEffect({2.7f, 0.9f, 10}, red);
    // One frame reaches 16 ms, short of the 30 ms delay; the second reaches 32 ms and must show
    // the burst.
    kernel::Frame(0.016);
    EXPECT_TRUE(Playing(_effects->MergePool()).empty()) << "still inside the 30 ms delay";
    kernel::Frame(0.016);
    auto playing = Playing(_effects->MergePool());
    ASSERT_EQ(playing.size(), 1u);
    eng::ParticleSystem& effect = *playing[0];
    EXPECT_TRUE(effect.IsPlaying());
    EXPECT_EQ(effect.transform().Position(), (eng::Vec3{2.7f, 0.9f, 10}));
    EXPECT_EQ(effect.ColorOverLifetime().Evaluate(0), red);
    // Equal colours at both ends of the lifetime show that the ball's colour replaces the
    // gradient's start and its end.
    EXPECT_EQ(effect.ColorOverLifetime().Evaluate(1), red);

    // Stops a little short of the end, with two frames as margin for rounding: a duration of 1 s
    // would give 62 - 2 = 60 frames, or 0.96 s.
    int framesBeforeEnd = int(effect.Duration() / 0.016) - 2;
    kernel::Frames(framesBeforeEnd);
    EXPECT_FALSE(burst.Done()) << "the task lasts the burst's whole duration";
    kernel::FramesUntil([&] { return burst.Done(); });
    EXPECT_TRUE(burst.Done());
    EXPECT_TRUE(Playing(_effects->MergePool()).empty());
    // The instance is still a child of the pool after the burst, so the reference taken while it
    // played can be read here.
    EXPECT_EQ(effect.ParticleCount(), 0) << "returned cleared";
    EXPECT_EQ(_effects->MergePool().PooledCount(), 3u);
}

TEST_F(EffectTest, AFourthBurstAtOnceMakesAFourthInstanceThatStays) {
    std::vector<eng::Task<>> bursts;
    for (int i = 0; i < 4; ++i) bursts.push_back(_effects->PlayMergeEffect({0.9f + 1.8f * i, 0.9f, 10}, {}));
    // Three frames are 48 ms, past the start delay, so all four bursts overlap and the three
    // preloaded instances cannot serve them.
    kernel::Frames(3);
    EXPECT_EQ(Playing(_effects->MergePool()).size(), 4u);
    kernel::FramesUntil([&] { return bursts.back().Done(); });
    // The extra instance is kept for later use: the pool does not shrink back to its preloaded
    // three.
    EXPECT_EQ(Instances(_effects->MergePool()), 4u);
    EXPECT_EQ(_effects->MergePool().PooledCount(), 4u);
}

TEST_F(EffectTest, LevelUpFiresThreeFireworks100MsApartAlongTheBar) {
    _effects->PlayLevelUpEffect();
    auto positions = [&] {
        std::vector<float> xs;
        for (auto* e : Playing(_effects->LevelUpPool())) xs.push_back(e->transform().Position().x);
        // Sorted, because the order of the children under the root need not be the order of
        // firing.
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    EXPECT_EQ(positions(), (std::vector<float>{-3})) << "the current level's ball at once";
    kernel::Frames(6);  // 96 ms
    EXPECT_EQ(positions(), (std::vector<float>{-3}));
    // The seventh frame brings the time to 112 ms, past the 100 ms step.
    kernel::Frames(1);
    EXPECT_EQ(positions(), (std::vector<float>{-3, 0}));
    // Fourteen frames in all make 224 ms, past the second step at 200 ms, with the first two
    // fireworks still playing.
    kernel::Frames(7);
    EXPECT_EQ(positions(), (std::vector<float>{-3, 0, 3}));
    kernel::Frames(200);
    EXPECT_TRUE(Playing(_effects->LevelUpPool()).empty());
    EXPECT_EQ(_effects->LevelUpPool().PooledCount(), 3u);
}

TEST_F(EffectTest, DisposalDestroysThePoolsAndTheirRoots) {
    _effects->Dispose();
    // The roots are looked up after a frame has ended, so they must be gone by then, not at the
    // moment Dispose returns.
    eng::SceneManager::EndFrame();
    EXPECT_EQ(eng::GameObject::Find("[MergeEffect]"), nullptr);
    EXPECT_EQ(eng::GameObject::Find("[LevelUpEffect]"), nullptr);
}
