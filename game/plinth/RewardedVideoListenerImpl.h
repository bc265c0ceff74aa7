#pragma once
#include <string>

#include "plinth/MediationSdk.h"

namespace PlinthNS {

class MediationRewardController;

// The rewarded controller's SDK listener: turns each callback into the controller's shared
// reaction, with the rewarded video's own log lines and game listener calls.
class RewardedVideoListenerImpl : public RewardedVideoSdkListener {
public:
    explicit RewardedVideoListenerImpl(MediationRewardController& controller) : _controller(controller) {}

    void onRewardedVideoAdLoaded(const std::string& placementId) override;
    void onRewardedVideoAdLoadFail(const std::string& placementId, const AdError& error) override;
    void onRewardedVideoAdPlayStart(const std::string& placementId, const AdCallbackInfo& info) override;
    void onRewardedVideoAdPlayEnd(const std::string& placementId, const AdCallbackInfo& info) override;
    void onRewardedVideoAdPlayFail(const std::string& placementId, const AdError& error) override;
    void onRewardedVideoAdPlayClosed(const std::string& placementId, bool isReward, const AdCallbackInfo& info) override;
    void onRewardedVideoAdPlayClicked(const std::string& placementId, const AdCallbackInfo& info) override;

private:
    MediationRewardController& _controller;
};

}  // namespace PlinthNS
