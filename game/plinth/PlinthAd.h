#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/format/Json.h"
#include "engine/scene/Immortal.h"
#include "plinth/AdapterInterface.h"

namespace PlinthNS {

class PlinthConfig;

// The game's door to the kit's adverts; every operation forwards to the adapter. One instance for
// the run. Main thread only.
class PlinthAd {
public:
    static PlinthAd& Instance();

    static void SetPlinthRewardedVideoListener(IPlinthRewardedVideoListener* listener);
    static void SetPlinthInterstitialAdListener(IPlinthInterstitialAdListener* listener);
    static void SetPlinthBannerAdListener(IPlinthBannerAdListener* listener);
    static IPlinthRewardedVideoListener* RewardedVideoListener() { return Instance()._reward; }
    static IPlinthInterstitialAdListener* InterstitialAdListener() { return Instance()._inter; }
    static IPlinthBannerAdListener* BannerAdListener() { return Instance()._banner; }

    static void InitWithConfig(const PlinthConfig& config);
    static void Update();
    static bool HasReward();
    static void ShowReward(const std::string& placeId);
    static bool HasInterstitial();
    static void ShowInterstitial(const std::string& placeId);
    static void ShowBanner(BannerPos position);
    static void HideBanner();
    static void RemoveBanner();
    static std::map<std::string, std::string> GetLoadingStatusSummary();

    // Puts a new adapter in place (a new run, or a test's own SDK); the listeners carry over.
    static void UseAdapter(std::unique_ptr<AdapterInterface> adapter);
    // A fresh adapter over the test mediation SDK, reading its settings when it starts.
    static std::unique_ptr<AdapterInterface> DefaultAdapter();
    // The dump's "ads" section.
    static eng::Json Describe();

    std::unique_ptr<AdapterInterface> adapter;

private:
    PlinthAd();
    template <class T>
    friend T& eng::Immortal();
    IPlinthRewardedVideoListener* _reward = nullptr;
    IPlinthInterstitialAdListener* _inter = nullptr;
    IPlinthBannerAdListener* _banner = nullptr;
};

}  // namespace PlinthNS
