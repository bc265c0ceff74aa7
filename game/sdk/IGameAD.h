#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace game {

// The game's ads bridge: rewarded, interstitial and banner adverts, reported as "EADEvent".
class IGameAD {
public:
    virtual ~IGameAD() = default;

    // With `useCoupon` the reward is granted at once ("EADEvent" GIVEN before this returns) without
    // an advert; otherwise a ready rewarded advert is shown, and nothing happens when none is ready.
    virtual void ShowRewardAd(const std::string& placeId, bool useCoupon) = 0;
    virtual void ShowInterstitialAD(const std::string& placeId) = 0;
    virtual void ShowWakeup(const std::string& placeId) = 0;
    virtual void ShowIconAD() = 0;
    virtual void HideIconAD() = 0;
    virtual void ShowBannerAD() = 0;
    virtual void HideBannerAD() = 0;
    virtual bool IsInterstitialReady(const std::string& placeId) const = 0;
    virtual bool IsRewardReadyAD() const = 0;
    // A/B settings per placement: there are none.
    template <class T>
    std::optional<T> GetAbtConfig(std::string_view) const { return std::nullopt; }
    // Adverts are never removed.
    virtual bool GetRemoveADStatus() const = 0;
};

}  // namespace game
