/*
 * Passes each advert call of the game on to one replaceable adapter, held by a single instance
 * that is meant to last until the program ends. The constructor puts the default adapter in place,
 * so a call can be forwarded from the first use on. The listener pointers are kept here as well as
 * handed to the adapter, because an adapter can be swapped during the run and its successor must
 * get the same ones.
 */
#include "plinth/PlinthAd.h"

#include "plinth/MediationAdapter.h"
#include "plinth/testsdk/TestMediationSdk.h"

namespace PlinthNS {

PlinthAd::PlinthAd() : adapter(DefaultAdapter()) {}

PlinthAd& PlinthAd::Instance() {
    // SDK threads may still call back while the program ends.
    return eng::Immortal<PlinthAd>();
}

std::unique_ptr<AdapterInterface> PlinthAd::DefaultAdapter() {
    return std::make_unique<MediationAdapter>(std::make_unique<testsdk::TestMediationSdk>());
}

// The new adapter gets the listeners but no configuration, so InitWithConfig has to be called
// again after a swap. `next` must not be null: it is used at once, and by every later call.
void PlinthAd::UseAdapter(std::unique_ptr<AdapterInterface> next) {
    PlinthAd& ad = Instance();
    // The old adapter's SDK threads end before the new one takes the listeners.
    ad.adapter.reset();
    ad.adapter = std::move(next);
    ad.adapter->SetPlinthRewardListener(ad._reward);
    ad.adapter->SetPlinthInterstitialAdListener(ad._inter);
    ad.adapter->SetPlinthBannerAdListener(ad._banner);
}

// The pointer is borrowed, not owned: the listener must outlive its registration here, since a
// later UseAdapter hands it on again.
void PlinthAd::SetPlinthRewardedVideoListener(IPlinthRewardedVideoListener* listener) {
    Instance()._reward = listener;
    Instance().adapter->SetPlinthRewardListener(listener);
}

void PlinthAd::SetPlinthInterstitialAdListener(IPlinthInterstitialAdListener* listener) {
    Instance()._inter = listener;
    Instance().adapter->SetPlinthInterstitialAdListener(listener);
}

void PlinthAd::SetPlinthBannerAdListener(IPlinthBannerAdListener* listener) {
    Instance()._banner = listener;
    Instance().adapter->SetPlinthBannerAdListener(listener);
}

void PlinthAd::InitWithConfig(const PlinthConfig& config) { Instance().adapter->Init(config); }
void PlinthAd::Update() { Instance().adapter->Update(); }
bool PlinthAd::HasReward() { return Instance().adapter->HasReward(); }
void PlinthAd::ShowReward(const std::string& placeId) { Instance().adapter->ShowReward(placeId); }
bool PlinthAd::HasInterstitial() { return Instance().adapter->HasInter(); }
void PlinthAd::ShowInterstitial(const std::string& placeId) { Instance().adapter->ShowInter(placeId); }
void PlinthAd::ShowBanner(BannerPos position) { Instance().adapter->ShowOrReShowBanner(position); }
void PlinthAd::HideBanner() { Instance().adapter->HideBanner(); }
void PlinthAd::RemoveBanner() { Instance().adapter->RemoveBanner(); }

std::map<std::string, std::string> PlinthAd::GetLoadingStatusSummary() {
    return Instance().adapter->GetLoadingStatusSummary();
}

eng::Json PlinthAd::Describe() {
    AdapterInterface& a = *Instance().adapter;
    // This is a local copy, so looking up a missing key with [] adds an empty text to the copy
    // only, and the dump shows "" for it.
    auto summary = a.GetLoadingStatusSummary();
    return eng::Json{{"reward", summary["reward"]},
                     {"inter", summary["inter"]},
                     {"banner", summary["banner"]},
                     {"playing", a.IsPlaying()},
                     {"banner_shown", a.BannerShown()}};
}

}  // namespace PlinthNS
