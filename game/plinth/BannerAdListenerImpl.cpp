/*
 * Turns the SDK's banner callbacks into controller state, log lines, analytics events and calls to
 * the game's listener. Status and flags change inside the callback itself, while impressions and
 * clicks reach the game a frame later through MainThreadDispatcher. The auto-refresh and close
 * callbacks only write a log line.
 */
#include "plinth/BannerAdListenerImpl.h"

#include "plinth/AdLogParams.h"
#include "plinth/MainThreadDispatcher.h"
#include "plinth/MediationBannerController.h"
#include "plinth/Plinth.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

void BannerAdListenerImpl::onBannerAdLoaded(const std::string& placementId) {
    PlinthBase::Log("[banner]Banner ad load! " + placementId);
    Plinth::Log(PlinthEvent::AD_LOAD, AdLogParams::Load(placementId, PlinthAdType::banner));
    _controller.status = LoadingStatus::SUCCESS;
    // A load can finish while no banner is wanted, so the banner is shown from here only when
    // canShow is set.
    if (_controller.canShow) _controller.Show();
}

void BannerAdListenerImpl::onBannerAdLoadFail(const std::string& placementId, const AdError& error) {
    PlinthBase::Log("[banner]onBannerAdLoadFail " + placementId + " " + error.code + " " + error.message);
    Plinth::Log(PlinthEvent::AD_LOAD_FAIL, AdLogParams::LoadFail(placementId, PlinthAdType::banner, error));
    // Only the outcome is recorded; no new load is asked for here.
    _controller.status = LoadingStatus::FAILED;
}

void BannerAdListenerImpl::onBannerAdImpress(const std::string& placementId, const AdCallbackInfo& info) {
    PlinthBase::Log("[banner]Banner ad impress! " + placementId);
    Plinth::Log(PlinthEvent::AD_SHOW, AdLogParams::Show(info, placementId, PlinthAdType::banner));
    _controller.hasFirstShow = true;
    MediationBannerController& c = _controller;
    // The id and info are captured by value because the SDK's references may be gone when the task
    // runs. The listener is looked up only then, so one that was replaced or cleared in the
    // meantime is respected.
    MainThreadDispatcher::RunNextFrame(c.GetGuard(), [&c, placementId, info] {
        if (c.listener) c.listener->onAdImpress(placementId, info);
    });
}

void BannerAdListenerImpl::onBannerAdClick(const std::string& placementId, const AdCallbackInfo& info) {
    PlinthBase::Log("[banner]Banner ad click! " + placementId);
    // Clicks reuse the Show parameters, so "ad_click" and "ad_show" carry the same fields.
    Plinth::Log(PlinthEvent::AD_CLICK, AdLogParams::Show(info, placementId, PlinthAdType::banner));
    MediationBannerController& c = _controller;
    MainThreadDispatcher::RunNextFrame(c.GetGuard(), [&c, placementId, info] {
        if (c.listener) c.listener->onAdClick(placementId, info);
    });
}

void BannerAdListenerImpl::onBannerAdAutoRefresh(const std::string& placementId, const AdCallbackInfo&) {
    PlinthBase::Log("[banner]Banner ad auto refresh! " + placementId);
}

// The controller's status is left alone, so a failed refresh does not turn an earlier SUCCESS into
// FAILED.
void BannerAdListenerImpl::onBannerAdAutoRefreshFail(const std::string& placementId, const AdError& error) {
    PlinthBase::Log("[banner]Banner ad auto refresh fail! " + placementId + " " + error.code + " " + error.message);
}

void BannerAdListenerImpl::onBannerAdClose(const std::string& placementId) {
    PlinthBase::Log("[banner]Banner ad close! " + placementId);
}

}  // namespace PlinthNS
