#pragma once
#include "sdk/IGameAD.h"

namespace game {

// The ads bridge as it stands without the ads kit: no advert is ever loaded, so only the free
// (coupon) path grants rewards, and banners, interstitials and rewarded adverts are never shown.
// That is also the game's real state on a phone that is offline.
class GameADController : public IGameAD {
public:
    static constexpr const char* AdPlace_Inst = "AdPlace_Inst";

    void ShowRewardAd(const std::string& placeId, bool useCoupon) override;
    void ShowInterstitialAD(const std::string&) override {}
    void ShowWakeup(const std::string&) override {}
    void ShowIconAD() override {}
    void HideIconAD() override {}
    void ShowBannerAD() override;
    void HideBannerAD() override {}
    bool IsInterstitialReady(const std::string&) const override { return false; }
    bool IsRewardReadyAD() const override { return false; }
    bool GetRemoveADStatus() const override { return false; }
};

}  // namespace game
