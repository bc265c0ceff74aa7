#pragma once
#include <string>

#include "plinth/FullScreenAdController.h"
#include "plinth/PlinthListeners.h"
#include "plinth/RewardedVideoListenerImpl.h"

namespace PlinthNS {

// Keeps one rewarded video loaded for the kit's placement and shows it for the game.
class MediationRewardController : public FullScreenAdController {
public:
    MediationRewardController();

    bool HasReward() const { return Ready(); }
    void ShowReward(const std::string& adEntry) { Show(adEntry); }

    IPlinthRewardedVideoListener* listener = nullptr;
    RewardedVideoListenerImpl listenerImpl;
};

}  // namespace PlinthNS
