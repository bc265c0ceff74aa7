#pragma once
#include <string>
#include <vector>

#include "engine/app/ServiceRegistry.h"
#include "engine/assets/AssetHandle.h"
#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "sdk/IRewardAnimationCon.h"

namespace eng {
class AssetLoader;
class RectTransform;
}  // namespace eng

namespace game {

class EffCoin;
class IAudio;
class ICamera;

// Plays the reward fly: up to ten pooled coins burst out in the middle of the screen and fly in an
// arc into a target, on an overlay drawn above every screen.
class RewardAnimationController : public IRewardAnimationCon, public eng::IDisposable {
public:
    static constexpr const char* resPath = "Assets/Asset/Prefab/UI/RewardCoin.prefab";
    static constexpr int _maxAnimCount = 10;
    static constexpr float BurstRadius = 80;
    static constexpr const char* TweenId = "RewardAnim";

    RewardAnimationController(eng::AssetLoader& vfs, IAudio& audio, ICamera& uiCamera);
    ~RewardAnimationController() override;

    void PlayPPAnim(eng::Vec3 targetWorldPos, int num, StepCallback onStepComplete) override;
    void Dispose() override;

    // Coins in the pool, in flight or not.
    size_t PooledCount() const { return _listCoins.size(); }
    size_t FlyingCount() const;
    // How many coins an amount flies.
    static int CoinCount(int num);

private:
    EffCoin* Rent();
    void StartGoAnim(EffCoin& coin, int index, eng::Vec2 target, eng::Vec2 circlePos);
    void OnReachTarget();

    eng::AssetLoader* _vfs;
    IAudio* _audio;
    StepCallback _onStepAction;
    int _stepNum = 0;
    eng::Ref<eng::RectTransform> _coinParent;
    eng::AssetHandle _coinTemplate;
    std::vector<eng::Ref<EffCoin>> _listCoins;
};

}  // namespace game
