#pragma once
#include <atomic>
#include <optional>
#include <string>

#include "engine/core/Lifetime.h"
#include "plinth/AdTypes.h"
#include "plinth/InterstitialAdListenerImpl.h"
#include "plinth/PlinthListeners.h"

namespace PlinthNS {

class MediationSdk;

// Keeps one interstitial loaded for the kit's placement and shows it for the game.
class MediationInterController {
public:
    static constexpr size_t MinPlacementLength = 4;

    MediationInterController() : listenerImpl(*this) {}

    // A placement id shorter than 4 characters leaves interstitials off.
    void Init(const std::optional<std::string>& id, MediationSdk& sdk);
    void TryLoad();
    bool HasInter() const;
    void ShowInter(const std::string& adEntry);
    eng::Guard GetGuard() const { return _lifetime.GetGuard(); }

    bool hasInit = false;
    IPlinthInterstitialAdListener* listener = nullptr;
    std::string placementId;
    InterstitialAdListenerImpl listenerImpl;
    std::atomic<LoadingStatus> status{LoadingStatus::UNKNOW};
    std::atomic<bool> isPlaying{false};

private:
    MediationSdk* _sdk = nullptr;
    eng::Lifetime _lifetime;
};

}  // namespace PlinthNS
