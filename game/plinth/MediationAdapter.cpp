/*
 * Joins three advert controllers to one SDK object and retries their loads on a timer. The
 * constructor registers the listeners, Init starts the SDK and then hands each controller its
 * placement, and Update calls TryLoadAll whenever the interval has passed. The remaining methods
 * forward to a controller or read its state.
 */
#include "plinth/MediationAdapter.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/runner/LoopWake.h"
#include "plinth/PlinthBase.h"
#include "plinth/PlinthConfig.h"

namespace PlinthNS {

// `sdk` must not be null, as it is used at once. The listeners are registered before any load can
// be asked for, so no result arrives without a receiver.
MediationAdapter::MediationAdapter(std::unique_ptr<MediationSdk> sdk) : _sdk(std::move(sdk)) {
    _sdk->SetRewardedVideoListener(&rewardCon.listenerImpl);
    _sdk->SetInterstitialListener(&interCon.listenerImpl);
    _sdk->SetBannerListener(&bannerCon.listenerImpl);
}

MediationAdapter::~MediationAdapter() { _sdk.reset(); }

void MediationAdapter::Init(const PlinthConfig& config) {
    // Without an app id SetUpAd is never reached, so the banner controller keeps `hasInit` false
    // and ignores later load and show calls.
    if (!config.mediationAppId || config.mediationAppId->empty()) {
        PlinthBase::Log("mediation app id is empty, skip init the mediation sdk");
        return;
    }
    _sdk->SetChannel("global");
    _sdk->SetLogDebug(config.debug);
    _sdk->Init(*config.mediationAppId, config.mediationAppKey.value_or(""));
    _sdk->SetDataProtectionLevel(MediationSdk::DataProtection::Default);
    // Has to follow the SDK's Init, because the banner controller asks for a load as soon as it
    // gets its placement.
    SetUpAd(config);
    PlinthBase::Log("mediation sdk init finish");
}

void MediationAdapter::SetUpAd(const PlinthConfig& config) {
    rewardCon.Init(config.rewardPlacementId, *_sdk);
    interCon.Init(config.interstitialPlacementId, *_sdk);
    bannerCon.Init(config.bannePlacementId, config.bannerWidth, config.bannerHeight, *_sdk);
}

void MediationAdapter::Update() {
    double now = std::floor(eng::Time().unscaledTime);
    // The negative start value makes the first call try at once. After a try at 10.4 the stamp is
    // 10, so the next one needs a whole second above 40, which is the first frame at 41.0 or
    // later; the wake-up below is then due in 10 + 30 + 1 - 10.4 = 30.6 seconds.
    if (lastTryLoadAllTs < 0 || now > lastTryLoadAllTs + LOAD_AD_INTERVAL) {
        PlinthBase::Log("try to load all ad");
        TryLoadAll(now);
    }
    // The next try comes on the first frame of the whole second after the interval; a loop
    // sleeping while nothing else moves runs that frame.
    eng::LoopWake::DueIn(lastTryLoadAllTs + LOAD_AD_INTERVAL + 1 - eng::Time().unscaledTime);
}

void MediationAdapter::TryLoadAll(double now) {
    // Stamped before the tries and whatever their outcome, so a failed load also waits out the
    // full interval.
    lastTryLoadAllTs = now;
    if (!HasReward()) rewardCon.TryLoad();
    if (!HasInter()) interCon.TryLoad();
    LoadingStatus banner = bannerCon.status;
    // The SDK interface has no ready query for banners, so the status decides. LOADING and SUCCESS
    // are left alone; UNKNOW covers both a banner never loaded and one that was removed.
    if (banner == LoadingStatus::FAILED || banner == LoadingStatus::UNKNOW) bannerCon.TryLoad();
}

void MediationAdapter::SetPlinthRewardListener(IPlinthRewardedVideoListener* listener) { rewardCon.listener = listener; }
void MediationAdapter::SetPlinthInterstitialAdListener(IPlinthInterstitialAdListener* listener) {
    interCon.listener = listener;
}
void MediationAdapter::SetPlinthBannerAdListener(IPlinthBannerAdListener* listener) { bannerCon.listener = listener; }

bool MediationAdapter::HasReward() { return rewardCon.HasReward(); }
void MediationAdapter::ShowReward(const std::string& adEntry) { rewardCon.ShowReward(adEntry); }
bool MediationAdapter::HasInter() { return interCon.HasInter(); }
void MediationAdapter::ShowInter(const std::string& adEntry) { interCon.ShowInter(adEntry); }
void MediationAdapter::ShowOrReShowBanner(BannerPos pos) { bannerCon.ShowOrReShowBanner(pos); }
void MediationAdapter::HideBanner() { bannerCon.HideBanner(); }
void MediationAdapter::RemoveBanner() { bannerCon.RemoveBanner(); }

std::map<std::string, std::string> MediationAdapter::GetLoadingStatusSummary() const {
    return {{"reward", std::string(StatusName(rewardCon.status))},
            {"inter", std::string(StatusName(interCon.status))},
            {"banner", std::string(StatusName(bannerCon.status))}};
}

// Counts the full-screen adverts only; a visible banner does not make this true.
bool MediationAdapter::IsPlaying() const { return rewardCon.isPlaying || interCon.isPlaying; }

bool MediationAdapter::BannerShown() const {
    // `canShow` is what the game asked for and SUCCESS is what has loaded; either alone is not
    // enough.
    return bannerCon.canShow && bannerCon.status == LoadingStatus::SUCCESS;
}

}  // namespace PlinthNS
