/*
 * Passes the mediation SDK's rewarded video callbacks on to the shared controller. Each event that
 * the game must hear of travels as a callable that takes the placement name; the controller runs
 * it, and it then calls the game's listener if one is set. The callables hold a reference to the
 * controller, which must outlive them.
 */
#include "plinth/RewardedVideoListenerImpl.h"

#include "plinth/MediationRewardController.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

void RewardedVideoListenerImpl::onRewardedVideoAdLoaded(const std::string& placementId) {
    _controller.Loaded("[reward]Reward had load " + placementId, placementId);
}

void RewardedVideoListenerImpl::onRewardedVideoAdLoadFail(const std::string& placementId, const AdError& error) {
    _controller.LoadFailed("onRewardedVideoAdLoadFail", placementId, error);
}

void RewardedVideoListenerImpl::onRewardedVideoAdPlayStart(const std::string& placementId, const AdCallbackInfo& info) {
    MediationRewardController& c = _controller;
    // info is captured by value because the SDK's reference may end before the callable runs. The
    // listener is read inside the callable, so one set or cleared in the meantime is respected.
    c.Started("[reward]Reward play start!", placementId, info, [&c, info](const std::string& entry) {
        if (c.listener) c.listener->onRewardedVideoAdPlayStart(entry, info);
    });
}

// Logged only, as the game's listener has no call for the end of play; it learns the outcome from
// the close callback and its isReward.
void RewardedVideoListenerImpl::onRewardedVideoAdPlayEnd(const std::string&, const AdCallbackInfo&) {
    PlinthBase::Log("[reward]Reward play end!");
}

void RewardedVideoListenerImpl::onRewardedVideoAdPlayFail(const std::string&, const AdError& error) {
    MediationRewardController& c = _controller;
    // The game gets the error as two texts, code and message, and the placement name from the
    // controller instead of the SDK's placementId.
    c.Tell("[reward]Reward play fail!", [&c, error](const std::string& entry) {
        if (c.listener) c.listener->onRewardedVideoAdPlayFail(entry, error.code, error.message);
    });
}

void RewardedVideoListenerImpl::onRewardedVideoAdPlayClosed(const std::string&, bool isReward, const AdCallbackInfo& info) {
    MediationRewardController& c = _controller;
    c.Closed(std::string("[reward]Reward play close! isReward=") + (isReward ? "True" : "False"),
             [&c, isReward, info](const std::string& entry) {
                 if (c.listener) c.listener->onRewardedVideoAdPlayClosed(entry, isReward, info);
             });
}

void RewardedVideoListenerImpl::onRewardedVideoAdPlayClicked(const std::string& placementId, const AdCallbackInfo& info) {
    MediationRewardController& c = _controller;
    c.Clicked("[reward]Reward play click!", placementId, info, [&c, info](const std::string& entry) {
        if (c.listener) c.listener->onRewardedVideoAdPlayClicked(entry, info);
    });
}

}  // namespace PlinthNS
