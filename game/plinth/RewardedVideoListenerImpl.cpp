#include "plinth/RewardedVideoListenerImpl.h"

#include "plinth/AdLogParams.h"
#include "plinth/MainThreadDispatcher.h"
#include "plinth/MediationRewardController.h"
#include "plinth/Plinth.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

void RewardedVideoListenerImpl::SetAdEntry(std::string adEntry) {
    std::lock_guard lock(_mutex);
    _adEntry = std::move(adEntry);
}

std::string RewardedVideoListenerImpl::AdEntry() const {
    std::lock_guard lock(_mutex);
    return _adEntry;
}

void RewardedVideoListenerImpl::onRewardedVideoAdLoaded(const std::string& placementId) {
    PlinthBase::Log("[reward]Reward had load " + placementId);
    Plinth::Log(PlinthEvent::AD_LOAD, AdLogParams::Load(placementId, PlinthAdType::reward));
    _controller.status = LoadingStatus::SUCCESS;
}

void RewardedVideoListenerImpl::onRewardedVideoAdLoadFail(const std::string& placementId, const AdError& error) {
    PlinthBase::Log("[reward]onRewardedVideoAdLoadFail " + placementId + " " + error.code + " " + error.message);
    Plinth::Log(PlinthEvent::AD_LOAD_FAIL, AdLogParams::LoadFail(placementId, PlinthAdType::reward, error));
    _controller.status = LoadingStatus::FAILED;
}

void RewardedVideoListenerImpl::onRewardedVideoAdPlayStart(const std::string& placementId, const AdCallbackInfo& info) {
    PlinthBase::Log("[reward]Reward play start!");
    _controller.isPlaying = true;
    Plinth::Log(PlinthEvent::AD_SHOW, AdLogParams::Show(info, placementId, PlinthAdType::reward));
    MediationRewardController& c = _controller;
    MainThreadDispatcher::RunNextFrame(c.GetGuard(), [&c, entry = AdEntry(), info] {
        if (c.listener) c.listener->onRewardedVideoAdPlayStart(entry, info);
    });
}

void RewardedVideoListenerImpl::onRewardedVideoAdPlayEnd(const std::string&, const AdCallbackInfo&) {
    PlinthBase::Log("[reward]Reward play end!");
}

void RewardedVideoListenerImpl::onRewardedVideoAdPlayFail(const std::string&, const AdError& error) {
    PlinthBase::Log("[reward]Reward play fail!");
    MediationRewardController& c = _controller;
    MainThreadDispatcher::RunNextFrame(c.GetGuard(), [&c, entry = AdEntry(), error] {
        if (c.listener) c.listener->onRewardedVideoAdPlayFail(entry, error.code, error.message);
    });
}

void RewardedVideoListenerImpl::onRewardedVideoAdPlayClosed(const std::string&, bool isReward, const AdCallbackInfo& info) {
    PlinthBase::Log(std::string("[reward]Reward play close! isReward=") + (isReward ? "True" : "False"));
    MediationRewardController& c = _controller;
    MainThreadDispatcher::RunNextFrame(c.GetGuard(), [&c, entry = AdEntry(), isReward, info] {
        c.isPlaying = false;
        // The next video is asked for before the game hears of the close.
        c.TryLoad();
        if (c.listener) c.listener->onRewardedVideoAdPlayClosed(entry, isReward, info);
    });
}

void RewardedVideoListenerImpl::onRewardedVideoAdPlayClicked(const std::string& placementId, const AdCallbackInfo& info) {
    PlinthBase::Log("[reward]Reward play click!");
    Plinth::Log(PlinthEvent::AD_CLICK, AdLogParams::Show(info, placementId, PlinthAdType::reward));
    MediationRewardController& c = _controller;
    MainThreadDispatcher::RunNextFrame(c.GetGuard(), [&c, entry = AdEntry(), info] {
        if (c.listener) c.listener->onRewardedVideoAdPlayClicked(entry, info);
    });
}

}  // namespace PlinthNS
