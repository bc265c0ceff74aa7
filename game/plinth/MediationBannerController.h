#pragma once
#include <atomic>
#include <optional>
#include <string>

#include "engine/core/Lifetime.h"
#include "plinth/AdTypes.h"
#include "plinth/BannerAdListenerImpl.h"
#include "plinth/PlinthListeners.h"

namespace PlinthNS {

class MediationSdk;

// Keeps the banner loaded and shows it where and while the game asks.
class MediationBannerController {
public:
    static constexpr size_t MinPlacementLength = 4;

    MediationBannerController() : listenerImpl(*this) {}

    // A placement id shorter than 4 characters leaves the banner off; a size that is not
    // positive takes the default for the screen. Tries a load at once.
    void Init(const std::optional<std::string>& id, int width, int height, MediationSdk& sdk);
    void TryLoad();
    void ShowOrReShowBanner(BannerPos pos);
    void HideBanner();
    void RemoveBanner();
    // Shows the banner at `lastPos`, or again after its first impression.
    void Show();
    eng::Guard GetGuard() const { return _lifetime.GetGuard(); }

    IPlinthBannerAdListener* listener = nullptr;
    std::string placementId;
    int bannerWidth = 0;
    int bannerHeight = 0;
    BannerAdListenerImpl listenerImpl;
    // Written by SDK callbacks on their threads; canShow and lastPos are read there.
    std::atomic<LoadingStatus> status{LoadingStatus::UNKNOW};
    std::atomic<bool> hasFirstShow{false};
    bool hasInit = false;
    std::atomic<bool> canShow{false};
    std::atomic<BannerPos> lastPos{BannerPos::BOTTOM};

private:
    MediationSdk* _sdk = nullptr;
    eng::Lifetime _lifetime;
};

}  // namespace PlinthNS
