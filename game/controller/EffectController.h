#pragma once
#include "controller/IEffect.h"
#include "controller/LevelUpEffectPool.h"
#include "controller/MergeEffectPool.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Lifetime.h"

namespace eng {
class AssetLoader;
}

namespace game {

class ICamera;
class IGameUI;

// The board's two particle effects: a burst in the merged ball's colour where a merge lands, and
// three fireworks over the level bar when the level rises. Both come from preloaded pools.
class EffectController : public IEffect, public eng::IDisposable {
public:
    static constexpr const char* MergeEffectAsset = "Assets/Asset/Prefab/Effect/MergeEffect.prefab";
    static constexpr const char* LevelUpEffectAsset = "Assets/Asset/Prefab/Effect/LevelUpEffect.prefab";

    EffectController(eng::AssetLoader& vfs, ICamera& camera, IGameUI& gameUI);
    ~EffectController() override;

    eng::Task<> PreLoad() override;
    void PlayLevelUpEffect() override;
    eng::Task<> PlayMergeEffect(eng::Vec3 pos, eng::Color color) override;
    void Dispose() override;

    void PlayFirework(eng::Vec3 position);

    const MergeEffectPool& MergePool() const { return _mergeEffectPool; }
    const LevelUpEffectPool& LevelUpPool() const { return _levelUpEffectPool; }

private:
    eng::Task<> Firework(eng::Vec3 position);
    eng::Task<> LevelUp();

    eng::AssetLoader* _vfs;
    MergeEffectPool _mergeEffectPool;
    LevelUpEffectPool _levelUpEffectPool;
    IGameUI* _gameUI;
    ICamera* _camera;
    eng::Lifetime _life;
};

}  // namespace game
