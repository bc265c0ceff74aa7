#pragma once
#include <memory>

#include "plinth/AdapterInterface.h"
#include "plinth/MediationBannerController.h"
#include "plinth/MediationInterController.h"
#include "plinth/MediationRewardController.h"
#include "plinth/MediationSdk.h"

namespace PlinthNS {

// The kit's adverts over the mediation SDK: one rewarded video, one interstitial and one banner,
// reloaded every 30 seconds when missing.
class MediationAdapter : public AdapterInterface {
public:
    static constexpr int LOAD_AD_INTERVAL = 30;

    explicit MediationAdapter(std::unique_ptr<MediationSdk> sdk);
    ~MediationAdapter() override;

    void Init(const PlinthConfig& config) override;
    // Per frame. The reload clock is the engine's unscaled frame clock in whole seconds rather than
    // the wall clock: a device clock that jumps must neither stop the reloads nor fire them all.
    void Update() override;
    void SetPlinthRewardListener(IPlinthRewardedVideoListener* listener) override;
    void SetPlinthInterstitialAdListener(IPlinthInterstitialAdListener* listener) override;
    void SetPlinthBannerAdListener(IPlinthBannerAdListener* listener) override;
    bool HasReward() override;
    void ShowReward(const std::string& adEntry) override;
    bool HasInter() override;
    void ShowInter(const std::string& adEntry) override;
    void ShowOrReShowBanner(BannerPos pos) override;
    void HideBanner() override;
    void RemoveBanner() override;
    std::map<std::string, std::string> GetLoadingStatusSummary() const override;
    bool IsPlaying() const override;
    bool BannerShown() const override;

    MediationSdk& Sdk() { return *_sdk; }
    std::string PluginName() const { return _sdk->Name(); }
    std::string PluginVersion() const { return _sdk->Version(); }

    MediationRewardController rewardCon;
    MediationInterController interCon;
    MediationBannerController bannerCon;
    double lastTryLoadAllTs = -1;

private:
    void SetUpAd(const PlinthConfig& config);
    void TryLoadAll(double now);

    // Last, so that it goes first: its threads call into the controllers above.
    std::unique_ptr<MediationSdk> _sdk;
};

}  // namespace PlinthNS
