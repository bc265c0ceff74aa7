/*
 * Translates the SDK's interstitial callbacks into calls on the shared full-screen controller.
 * Load, show, close and click go to the controller, which logs them and updates its state. For
 * show, close and click it also gets a lambda that tells the game's listener a frame later. The
 * show-failure and video callbacks only write a log line.
 */
#include "plinth/InterstitialAdListenerImpl.h"

#include "plinth/MediationInterController.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

void InterstitialAdListenerImpl::onInterstitialAdLoaded(const std::string& placementId) {
    _controller.Loaded("[inter]Interstitial ad load!", placementId);
}

void InterstitialAdListenerImpl::onInterstitialAdLoadFail(const std::string& placementId, const AdError& error) {
    // LoadFailed puts the format's tag in front itself, so only the callback's name is passed,
    // unlike the complete log lines given to the other methods.
    _controller.LoadFailed("onInterstitialAdLoadFail", placementId, error);
}

void InterstitialAdListenerImpl::onInterstitialAdShow(const std::string& placementId, const AdCallbackInfo& info) {
    MediationInterController& c = _controller;
    // `info` is copied into the lambda because the SDK's reference may be gone a frame later.
    // `entry` comes from the controller: it is the name the game gave to Show, not the SDK's
    // placement id.
    c.Started("[inter]Interstitial ad show!", placementId, info, [&c, info](const std::string& entry) {
        if (c.listener) c.listener->onInterstitialAdShow(entry, info);
    });
}

void InterstitialAdListenerImpl::onInterstitialAdFailedToShow(const std::string&) {
    PlinthBase::Log("[inter]Interstitial ad show fail!");
}

void InterstitialAdListenerImpl::onInterstitialAdClose(const std::string&, const AdCallbackInfo& info) {
    MediationInterController& c = _controller;
    // By the time this lambda runs, isPlaying is already false and the next load has been tried.
    c.Closed("[inter]Interstitial ad close!", [&c, info](const std::string& entry) {
        if (c.listener) c.listener->onInterstitialAdClose(entry, info);
    });
}

void InterstitialAdListenerImpl::onInterstitialAdClick(const std::string& placementId, const AdCallbackInfo& info) {
    MediationInterController& c = _controller;
    c.Clicked("[inter]Interstitial ad click!", placementId, info, [&c, info](const std::string& entry) {
        if (c.listener) c.listener->onInterstitialAdClick(entry, info);
    });
}

void InterstitialAdListenerImpl::onInterstitialAdStartPlayingVideo(const std::string&, const AdCallbackInfo&) {
    PlinthBase::Log("[inter]Interstitial play video!");
}

void InterstitialAdListenerImpl::onInterstitialAdEndPlayingVideo(const std::string&, const AdCallbackInfo&) {
    PlinthBase::Log("[inter]Interstitial play video end!");
}

void InterstitialAdListenerImpl::onInterstitialAdFailedToPlayVideo(const std::string&, const AdError&) {
    PlinthBase::Log("[inter]Interstitial fail to play video!");
}

}  // namespace PlinthNS
