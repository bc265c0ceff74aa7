#pragma once
#include <atomic>
#include <optional>
#include <string>

#include "engine/core/Lifetime.h"
#include "plinth/AdTypes.h"
#include "plinth/PlinthListeners.h"
#include "plinth/RewardedVideoListenerImpl.h"

namespace PlinthNS {

class MediationSdk;

// Keeps one rewarded video loaded for the kit's placement and shows it for the game.
class MediationRewardController {
public:
    static constexpr size_t MinPlacementLength = 4;

    MediationRewardController() : listenerImpl(*this) {}

    // A placement id shorter than 4 characters leaves rewarded videos off.
    void Init(const std::optional<std::string>& id, MediationSdk& sdk);
    void TryLoad();
    bool HasReward() const;
    void ShowReward(const std::string& adEntry);
    MediationSdk* Sdk() const { return _sdk; }
    eng::Guard GetGuard() const { return _lifetime.GetGuard(); }

    bool hasInit = false;
    IPlinthRewardedVideoListener* listener = nullptr;
    std::string placementId;
    RewardedVideoListenerImpl listenerImpl;
    // Written by SDK callbacks on their threads.
    std::atomic<LoadingStatus> status{LoadingStatus::UNKNOW};
    std::atomic<bool> isPlaying{false};

private:
    MediationSdk* _sdk = nullptr;
    eng::Lifetime _lifetime;
};

}  // namespace PlinthNS
