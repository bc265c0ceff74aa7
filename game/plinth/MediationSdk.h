/*
 * Sets the boundary between the kit and an ad mediation SDK: commands go out through MediationSdk,
 * and results come back through one listener interface per advert kind. Load and show calls return
 * nothing, so their outcome is known only from callbacks, which name the advert by its placement
 * id. MediationAdapter registers the listeners first, then calls Init, and loads after that.
 */
#pragma once
#include <map>
#include <string>

#include "plinth/AdTypes.h"

namespace PlinthNS {

// The mediation SDK's description of the advert behind a callback.
struct AdCallbackInfo {
    // The numbers have initializers, so an info that is only partly filled in reads as zeros and
    // empty text, not as stray memory.
    int network_firm_id = 0;
    std::string adsource_id;
    int adsource_index = 0;
    double adsource_price = 0;
    int adsource_isheaderbidding = 0;
    double publisher_revenue = 0;
    std::string network_type;
    std::string network_placement_id;
};

struct AdError {
    // Text, not a number: compare it as a string.
    std::string code;
    std::string message;
};

// Callbacks of the mediation SDK; they may come on any thread.
class RewardedVideoSdkListener {
public:
    virtual ~RewardedVideoSdkListener() = default;
    // Load results carry no AdCallbackInfo; the details of the advert first come with the play
    // callbacks.
    virtual void onRewardedVideoAdLoaded(const std::string& placementId) = 0;
    virtual void onRewardedVideoAdLoadFail(const std::string& placementId, const AdError& error) = 0;
    virtual void onRewardedVideoAdPlayStart(const std::string& placementId, const AdCallbackInfo& info) = 0;
    virtual void onRewardedVideoAdPlayEnd(const std::string& placementId, const AdCallbackInfo& info) = 0;
    virtual void onRewardedVideoAdPlayFail(const std::string& placementId, const AdError& error) = 0;
    // `isReward` comes with the close only. The end of playback does not carry it, so a handler
    // cannot decide on the reward before this call.
    virtual void onRewardedVideoAdPlayClosed(const std::string& placementId, bool isReward,
                                             const AdCallbackInfo& info) = 0;
    virtual void onRewardedVideoAdPlayClicked(const std::string& placementId, const AdCallbackInfo& info) = 0;
};

class InterstitialSdkListener {
public:
    virtual ~InterstitialSdkListener() = default;
    virtual void onInterstitialAdLoaded(const std::string& placementId) = 0;
    virtual void onInterstitialAdLoadFail(const std::string& placementId, const AdError& error) = 0;
    virtual void onInterstitialAdShow(const std::string& placementId, const AdCallbackInfo& info) = 0;
    // The one failure in this interface without an AdError, so a handler has only the placement id
    // to report.
    virtual void onInterstitialAdFailedToShow(const std::string& placementId) = 0;
    virtual void onInterstitialAdClose(const std::string& placementId, const AdCallbackInfo& info) = 0;
    virtual void onInterstitialAdClick(const std::string& placementId, const AdCallbackInfo& info) = 0;
    // Video start and end are reported apart from show and close; the end of the video must not be
    // taken for the advert leaving the screen.
    virtual void onInterstitialAdStartPlayingVideo(const std::string& placementId, const AdCallbackInfo& info) = 0;
    virtual void onInterstitialAdEndPlayingVideo(const std::string& placementId, const AdCallbackInfo& info) = 0;
    virtual void onInterstitialAdFailedToPlayVideo(const std::string& placementId, const AdError& error) = 0;
};

class BannerSdkListener {
public:
    virtual ~BannerSdkListener() = default;
    virtual void onBannerAdLoaded(const std::string& placementId) = 0;
    virtual void onBannerAdLoadFail(const std::string& placementId, const AdError& error) = 0;
    virtual void onBannerAdImpress(const std::string& placementId, const AdCallbackInfo& info) = 0;
    virtual void onBannerAdClick(const std::string& placementId, const AdCallbackInfo& info) = 0;
    // A refresh is not an answer to LoadBanner, and it has its own failure callback, so a handler
    // can tell a failed refresh from a failed load.
    virtual void onBannerAdAutoRefresh(const std::string& placementId, const AdCallbackInfo& info) = 0;
    virtual void onBannerAdAutoRefreshFail(const std::string& placementId, const AdError& error) = 0;
    // Unlike the close of the full-screen adverts, this one brings no AdCallbackInfo.
    virtual void onBannerAdClose(const std::string& placementId) = 0;
};

// The operations of an ad mediation SDK that the kit uses. Every call is safe on any thread.
class MediationSdk {
public:
    enum class DataProtection { Default, Personalized, NonPersonalized };
    using Extra = std::map<std::string, std::string>;

    // MediationAdapter destroys the SDK through this type while its controllers still exist. An
    // implementation must have stopped calling the listeners by the time its destructor returns,
    // because the controllers that hold them go next.
    virtual ~MediationSdk() = default;

    // The vendor's name and the version of its plug-in.
    virtual std::string Name() const = 0;
    virtual std::string Version() const = 0;

    virtual void SetChannel(const std::string& channel) = 0;
    virtual void SetLogDebug(bool on) = 0;
    // The adapter passes an empty `appKey` when the config has none, so an implementation has to
    // cope with that.
    virtual void Init(const std::string& appId, const std::string& appKey) = 0;
    virtual void SetDataProtectionLevel(DataProtection level) = 0;

    // The pointer does not pass ownership: the kit's listeners are members of its controllers, so
    // an implementation must never delete one.
    virtual void SetRewardedVideoListener(RewardedVideoSdkListener* listener) = 0;
    virtual void AddRewardedVideoSettings(const std::string& placementId, const Extra& settings) = 0;
    // May come again for the same placement: the adapter retries for as long as no advert is
    // ready.
    virtual void LoadRewardedVideo(const std::string& placementId, const Extra& extra) = 0;
    virtual bool HasRewardedVideoReady(const std::string& placementId) = 0;
    virtual void ShowRewardedVideo(const std::string& placementId) = 0;

    virtual void SetInterstitialListener(InterstitialSdkListener* listener) = 0;
    // The load, ready and show calls keep the same signatures as the rewarded ones, since one
    // shared controller reaches both sets through member pointers.
    virtual void LoadInterstitial(const std::string& placementId, const Extra& extra) = 0;
    virtual bool HasInterstitialReady(const std::string& placementId) = 0;
    virtual void ShowInterstitial(const std::string& placementId) = 0;

    virtual void SetBannerListener(BannerSdkListener* listener) = 0;
    // There is no ready query to go with it; the banner controller follows the state through its
    // own `status`.
    virtual void LoadBanner(const std::string& placementId, int width, int height) = 0;
    virtual void ShowBanner(const std::string& placementId, BannerPos position) = 0;
    virtual void ReShowBanner(const std::string& placementId) = 0;
    // Leaves the banner loaded for a later ReShowBanner, whereas after RemoveBanner the kit loads
    // a new one.
    virtual void HideBanner(const std::string& placementId) = 0;
    virtual void RemoveBanner(const std::string& placementId) = 0;
};

}  // namespace PlinthNS
