/*
 * Effects are rented from two pools, placed, played and returned once their duration has passed.
 * PreLoad must have given each pool its asset before anything is rented, since new instances are
 * made from it. Level-up fireworks run detached, while a merge burst is a task that its caller can
 * await.
 */
#include "controller/EffectController.h"

#include "engine/assets/AssetLoader.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Scheduler.h"
#include "ui/IGameUI.h"

namespace game {

namespace {
constexpr int PoolSize = 3;
constexpr int PerFrame = 1;
constexpr int FireworkGapMs = 100;
constexpr int BurstDelayMs = 30;

int WholeMs(float seconds) { return int(seconds * 1000); }
}  // namespace

EffectController::EffectController(eng::AssetLoader& vfs, ICamera& camera, IGameUI& gameUI)
    : _vfs(&vfs), _gameUI(&gameUI), _camera(&camera) {}

EffectController::~EffectController() { Dispose(); }

eng::Task<> EffectController::PreLoad() {
    eng::Guard guard = _life.GetGuard();
    eng::AssetHandle levelUp = co_await _vfs->LoadAsync(LevelUpEffectAsset);
    if (!guard) co_return;
    // Init comes before PreloadAsync because the pool builds its instances from this asset, under
    // the root that Init creates.
    _levelUpEffectPool.Init(std::move(levelUp));
    eng::AssetHandle merge = co_await _vfs->LoadAsync(MergeEffectAsset);
    if (!guard) co_return;
    _mergeEffectPool.Init(std::move(merge));
    co_await _levelUpEffectPool.PreloadAsync(PoolSize, PerFrame);
    co_await _mergeEffectPool.PreloadAsync(PoolSize, PerFrame);
}

void EffectController::PlayFirework(eng::Vec3 position) { Firework(position).Forget(); }

eng::Task<> EffectController::Firework(eng::Vec3 position) {
    eng::ParticleSystem& effect = _levelUpEffectPool.Rent();
    effect.transform().SetPosition(position);
    float duration = effect.Duration();
    effect.Play(true);
    co_await eng::Delay(WholeMs(duration), effect.GetGuard());
    _levelUpEffectPool.Return(effect);
}

void EffectController::PlayLevelUpEffect() { LevelUp().Forget(); }

// The fireworks overlap: they start at about 0, 100 and 200 ms without waiting for one another to
// finish. Each position is asked for just before its own firework starts.
eng::Task<> EffectController::LevelUp() {
    eng::Guard guard = _life.GetGuard();
    PlayFirework(_gameUI->GetPreLevelBallPosition());
    co_await eng::Delay(FireworkGapMs, guard);
    PlayFirework(_gameUI->GetLevelCenterPosition());
    co_await eng::Delay(FireworkGapMs, guard);
    PlayFirework(_gameUI->GetNextLevelBallPosition());
}

eng::Task<> EffectController::PlayMergeEffect(eng::Vec3 pos, eng::Color color) {
    co_await eng::Delay(BurstDelayMs, _life.GetGuard());
    eng::ParticleSystem& effect = _mergeEffectPool.Rent();
    effect.transform().SetPosition(pos);
    // The same colour at both ends of the gradient keeps the particles in one colour for their
    // whole life.
    effect.SetColorOverLifetime(eng::ParticleSystem::Gradient::Linear(color, color));
    float duration = effect.Duration();
    effect.Play(true);
    co_await eng::Delay(WholeMs(duration), effect.GetGuard());
    _mergeEffectPool.Return(effect);
}

void EffectController::Dispose() {
    // The destructor calls Dispose again, and the ended lifetime turns that second call away.
    if (_life.Ended()) return;
    _life.End();
    _vfs = nullptr;
    _gameUI = nullptr;
    _camera = nullptr;
    _mergeEffectPool.Dispose();
    _levelUpEffectPool.Dispose();
}

}  // namespace game
