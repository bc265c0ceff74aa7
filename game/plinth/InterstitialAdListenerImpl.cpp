#include "plinth/InterstitialAdListenerImpl.h"

#include "plinth/AdLogParams.h"
#include "plinth/MainThreadDispatcher.h"
#include "plinth/MediationInterController.h"
#include "plinth/Plinth.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

void InterstitialAdListenerImpl::SetAdEntry(std::string adEntry) {
    std::lock_guard lock(_mutex);
    _adEntry = std::move(adEntry);
}

std::string InterstitialAdListenerImpl::AdEntry() const {
    std::lock_guard lock(_mutex);
    return _adEntry;
}

void InterstitialAdListenerImpl::onInterstitialAdLoaded(const std::string& placementId) {
    PlinthBase::Log("[inter]Interstitial ad load!");
    Plinth::Log(PlinthEvent::AD_LOAD, AdLogParams::Load(placementId, PlinthAdType::interstitial));
    _controller.status = LoadingStatus::SUCCESS;
}

void InterstitialAdListenerImpl::onInterstitialAdLoadFail(const std::string& placementId, const AdError& error) {
    PlinthBase::Log("[inter]onInterstitialAdLoadFail " + placementId + " " + error.code + " " + error.message);
    Plinth::Log(PlinthEvent::AD_LOAD_FAIL, AdLogParams::LoadFail(placementId, PlinthAdType::interstitial, error));
    _controller.status = LoadingStatus::FAILED;
}

void InterstitialAdListenerImpl::onInterstitialAdShow(const std::string& placementId, const AdCallbackInfo& info) {
    PlinthBase::Log("[inter]Interstitial ad show!");
    _controller.isPlaying = true;
    Plinth::Log(PlinthEvent::AD_SHOW, AdLogParams::Show(info, placementId, PlinthAdType::interstitial));
    MediationInterController& c = _controller;
    MainThreadDispatcher::RunNextFrame(c.GetGuard(), [&c, entry = AdEntry(), info] {
        if (c.listener) c.listener->onInterstitialAdShow(entry, info);
    });
}

void InterstitialAdListenerImpl::onInterstitialAdFailedToShow(const std::string&) {
    PlinthBase::Log("[inter]Interstitial ad show fail!");
}

void InterstitialAdListenerImpl::onInterstitialAdClose(const std::string&, const AdCallbackInfo& info) {
    PlinthBase::Log("[inter]Interstitial ad close!");
    MediationInterController& c = _controller;
    MainThreadDispatcher::RunNextFrame(c.GetGuard(), [&c, entry = AdEntry(), info] {
        c.isPlaying = false;
        c.TryLoad();
        if (c.listener) c.listener->onInterstitialAdClose(entry, info);
    });
}

void InterstitialAdListenerImpl::onInterstitialAdClick(const std::string& placementId, const AdCallbackInfo& info) {
    PlinthBase::Log("[inter]Interstitial ad click!");
    Plinth::Log(PlinthEvent::AD_CLICK, AdLogParams::Show(info, placementId, PlinthAdType::interstitial));
    MediationInterController& c = _controller;
    MainThreadDispatcher::RunNextFrame(c.GetGuard(), [&c, entry = AdEntry(), info] {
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
