/*
 * Declares the object that receives the mediation SDK's interstitial callbacks. It keeps only a
 * reference to the interstitial controller, where the load status, the playing flag and the game's
 * listener are found.
 */
#pragma once
#include <string>

#include "plinth/MediationSdk.h"

namespace PlinthNS {

// Declared, not included, since only a reference is needed here.
class MediationInterController;

// The interstitial controller's SDK listener; see RewardedVideoListenerImpl.
class InterstitialAdListenerImpl : public InterstitialSdkListener {
public:
    explicit InterstitialAdListenerImpl(MediationInterController& controller) : _controller(controller) {}

    // These may run on an SDK thread, so an override should not call the game's listener directly
    // but hand the controller a function to run on the main thread.
    void onInterstitialAdLoaded(const std::string& placementId) override;
    void onInterstitialAdLoadFail(const std::string& placementId, const AdError& error) override;
    void onInterstitialAdShow(const std::string& placementId, const AdCallbackInfo& info) override;
    void onInterstitialAdFailedToShow(const std::string& placementId) override;
    void onInterstitialAdClose(const std::string& placementId, const AdCallbackInfo& info) override;
    void onInterstitialAdClick(const std::string& placementId, const AdCallbackInfo& info) override;
    void onInterstitialAdStartPlayingVideo(const std::string& placementId, const AdCallbackInfo& info) override;
    void onInterstitialAdEndPlayingVideo(const std::string& placementId, const AdCallbackInfo& info) override;
    void onInterstitialAdFailedToPlayVideo(const std::string& placementId, const AdError& error) override;

private:
    // Not owned; it must outlive this object, because the callbacks use it unchecked.
    MediationInterController& _controller;
};

}  // namespace PlinthNS
