#pragma once
#include <map>
#include <string>

#include "plinth/AdTypes.h"
#include "plinth/PlinthListeners.h"

namespace PlinthNS {

class PlinthConfig;

// The advert side of the kit, over one mediation SDK.
class AdapterInterface {
public:
    virtual ~AdapterInterface() = default;
    virtual void Init(const PlinthConfig& config) = 0;
    virtual void Update() = 0;
    virtual void SetPlinthRewardListener(IPlinthRewardedVideoListener* listener) = 0;
    virtual void SetPlinthInterstitialAdListener(IPlinthInterstitialAdListener* listener) = 0;
    virtual void SetPlinthBannerAdListener(IPlinthBannerAdListener* listener) = 0;
    virtual bool HasReward() = 0;
    virtual void ShowReward(const std::string& adEntry) = 0;
    virtual bool HasInter() = 0;
    virtual void ShowInter(const std::string& adEntry) = 0;
    virtual void ShowOrReShowBanner(BannerPos pos) = 0;
    virtual void HideBanner() = 0;
    virtual void RemoveBanner() = 0;
    virtual std::map<std::string, std::string> GetLoadingStatusSummary() const = 0;
    // Whether a rewarded video or an interstitial is on screen, and whether the banner is meant
    // to be (the dump's "playing" and "banner_shown").
    virtual bool IsPlaying() const = 0;
    virtual bool BannerShown() const = 0;
};

}  // namespace PlinthNS
