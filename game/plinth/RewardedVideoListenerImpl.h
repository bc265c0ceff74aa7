#pragma once
#include <mutex>
#include <string>

#include "plinth/MediationSdk.h"

namespace PlinthNS {

class MediationRewardController;

// The rewarded controller's SDK listener. Callbacks may come on any SDK thread: they update the
// controller's status and log at once, and reach the game one frame later on the main thread.
class RewardedVideoListenerImpl : public RewardedVideoSdkListener {
public:
    explicit RewardedVideoListenerImpl(MediationRewardController& controller) : _controller(controller) {}

    // The placement name of the game's current show request.
    void SetAdEntry(std::string adEntry);
    std::string AdEntry() const;

    void onRewardedVideoAdLoaded(const std::string& placementId) override;
    void onRewardedVideoAdLoadFail(const std::string& placementId, const AdError& error) override;
    void onRewardedVideoAdPlayStart(const std::string& placementId, const AdCallbackInfo& info) override;
    void onRewardedVideoAdPlayEnd(const std::string& placementId, const AdCallbackInfo& info) override;
    void onRewardedVideoAdPlayFail(const std::string& placementId, const AdError& error) override;
    void onRewardedVideoAdPlayClosed(const std::string& placementId, bool isReward, const AdCallbackInfo& info) override;
    void onRewardedVideoAdPlayClicked(const std::string& placementId, const AdCallbackInfo& info) override;

private:
    MediationRewardController& _controller;
    mutable std::mutex _mutex;
    std::string _adEntry;
};

}  // namespace PlinthNS
