#pragma once
#include <string>

#include "plinth/FullScreenAdController.h"
#include "plinth/InterstitialAdListenerImpl.h"
#include "plinth/PlinthListeners.h"

namespace PlinthNS {

// Keeps one interstitial loaded for the kit's placement and shows it for the game.
class MediationInterController : public FullScreenAdController {
public:
    MediationInterController();

    bool HasInter() const { return Ready(); }
    void ShowInter(const std::string& adEntry) { Show(adEntry); }

    IPlinthInterstitialAdListener* listener = nullptr;
    InterstitialAdListenerImpl listenerImpl;
};

}  // namespace PlinthNS
