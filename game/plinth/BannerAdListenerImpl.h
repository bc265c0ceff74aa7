/*
 * Declares the object that receives the mediation SDK's banner callbacks. It has no state beyond a
 * reference to the banner controller, whose status, flags and listener the overrides work on.
 */
#pragma once
#include <string>

#include "plinth/MediationSdk.h"

namespace PlinthNS {

// A forward declaration is enough for a reference; the .cpp file includes the full type.
class MediationBannerController;

// The banner controller's SDK listener; see RewardedVideoListenerImpl.
class BannerAdListenerImpl : public BannerSdkListener {
public:
    explicit BannerAdListenerImpl(MediationBannerController& controller) : _controller(controller) {}

    void onBannerAdLoaded(const std::string& placementId) override;
    void onBannerAdLoadFail(const std::string& placementId, const AdError& error) override;
    void onBannerAdImpress(const std::string& placementId, const AdCallbackInfo& info) override;
    void onBannerAdClick(const std::string& placementId, const AdCallbackInfo& info) override;
    void onBannerAdAutoRefresh(const std::string& placementId, const AdCallbackInfo& info) override;
    void onBannerAdAutoRefreshFail(const std::string& placementId, const AdError& error) override;
    void onBannerAdClose(const std::string& placementId) override;

private:
    // Not owned. The controller must outlive this object, because the callbacks use it without a
    // check.
    MediationBannerController& _controller;
};

}  // namespace PlinthNS
