#pragma once
#include <string>

#include "plinth/MediationSdk.h"

namespace PlinthNS {

// The game's advert listeners; the kit calls them on the main thread, one frame after the SDK's
// callback. `adEntry` is the placement name the game's show request gave.
class IPlinthRewardedVideoListener {
public:
    virtual ~IPlinthRewardedVideoListener() = default;
    virtual void onRewardedVideoAdPlayStart(const std::string& adEntry, const AdCallbackInfo& callbackInfo) = 0;
    virtual void onRewardedVideoAdPlayFail(const std::string& adEntry, const std::string& code,
                                           const std::string& message) = 0;
    virtual void onRewardedVideoAdPlayClosed(const std::string& adEntry, bool isReward,
                                             const AdCallbackInfo& callbackInfo) = 0;
    virtual void onRewardedVideoAdPlayClicked(const std::string& adEntry, const AdCallbackInfo& callbackInfo) = 0;
};

class IPlinthInterstitialAdListener {
public:
    virtual ~IPlinthInterstitialAdListener() = default;
    virtual void onInterstitialAdShow(const std::string& adEntry, const AdCallbackInfo& callbackInfo) = 0;
    virtual void onInterstitialAdClose(const std::string& adEntry, const AdCallbackInfo& callbackInfo) = 0;
    virtual void onInterstitialAdClick(const std::string& adEntry, const AdCallbackInfo& callbackInfo) = 0;
};

class IPlinthBannerAdListener {
public:
    virtual ~IPlinthBannerAdListener() = default;
    virtual void onAdImpress(const std::string& unitId, const AdCallbackInfo& callbackInfo) = 0;
    virtual void onAdClick(const std::string& unitId, const AdCallbackInfo& callbackInfo) = 0;
};

}  // namespace PlinthNS
