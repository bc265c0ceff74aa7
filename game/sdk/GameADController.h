#pragma once
#include <string>

#include "engine/app/ServiceRegistry.h"
#include "plinth/PlinthListeners.h"
#include "sdk/IGameAD.h"

namespace game {

// The game's ads bridge over the ads kit: shows rewarded, interstitial and banner adverts and turns
// the kit's callbacks into "EADEvent". A coupon request grants the reward at once, without an
// advert. Until the kit has loaded an advert nothing is ready, and requests that need one do
// nothing (callers check first).
class GameADController : public IGameAD,
                         public eng::IDisposable,
                         public PlinthNS::IPlinthRewardedVideoListener,
                         public PlinthNS::IPlinthInterstitialAdListener,
                         public PlinthNS::IPlinthBannerAdListener {
public:
    static constexpr const char* AdPlace_Inst = "AdPlace_Inst";

    GameADController();
    ~GameADController() override;
    // Leaves the kit: its listeners and the configuration hook go.
    void Dispose() override;

    void ShowRewardAd(const std::string& placeId, bool useCoupon) override;
    void ShowInterstitialAD(const std::string& placeId) override;
    void ShowWakeup(const std::string&) override {}
    void ShowIconAD() override {}
    void HideIconAD() override {}
    void ShowBannerAD() override;
    void HideBannerAD() override;
    bool IsInterstitialReady(const std::string& placeId) const override;
    bool IsRewardReadyAD() const override;
    bool GetRemoveADStatus() const override { return false; }

    void onRewardedVideoAdPlayStart(const std::string& adEntry, const PlinthNS::AdCallbackInfo& info) override;
    void onRewardedVideoAdPlayFail(const std::string& adEntry, const std::string& code,
                                   const std::string& message) override;
    void onRewardedVideoAdPlayClosed(const std::string& adEntry, bool isReward,
                                     const PlinthNS::AdCallbackInfo& info) override;
    void onRewardedVideoAdPlayClicked(const std::string& adEntry, const PlinthNS::AdCallbackInfo& info) override;
    void onInterstitialAdShow(const std::string& adEntry, const PlinthNS::AdCallbackInfo& info) override;
    void onInterstitialAdClose(const std::string& adEntry, const PlinthNS::AdCallbackInfo& info) override;
    void onInterstitialAdClick(const std::string& adEntry, const PlinthNS::AdCallbackInfo& info) override;
    void onAdImpress(const std::string&, const PlinthNS::AdCallbackInfo&) override {}
    void onAdClick(const std::string&, const PlinthNS::AdCallbackInfo&) override {}

private:
    void InitSDK();
    bool _disposed = false;
};

}  // namespace game
