/*
 * Passes advert requests to the ads kit and turns the kit's answers into events. The constructor
 * registers the object as the kit's listener, and the show methods return nothing, so a caller
 * learns the outcome from the EADEvent that a callback raises with the placement name. The kit is
 * given raw pointers to this object, so they must be withdrawn before it dies; the destructor does
 * this through Dispose.
 */
#include "sdk/GameADController.h"

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"
#include "plinth/PlinthAd.h"
#include "plinth/PlinthConfig.h"
#include "plinth/testsdk/TestAdOverlay.h"
#include "ui/ScreenDump.h"

namespace game {

namespace {

using PlinthNS::PlinthAd;

void Raise(const std::string& placeId, events::ADStatus status) {
    eng::EventBus::Main().Raise(events::EADEvent::Event, events::EADEvent{placeId, status});
}

// Hands the configuration back unchanged, an empty one included. Being a named function, it can be
// recognised by its address when Dispose checks the kit's hook.
std::optional<PlinthNS::PlinthConfig> Loader(std::optional<PlinthNS::PlinthConfig> config) {
    eng::log::Info("run into the loader");
    return config;
}

}  // namespace

GameADController::GameADController() {
    // A shown test advert covers every screen; scripts and the dump see it as a screen of its own.
    ScreenDump::Track(PlinthNS::testsdk::TestAdOverlay::RootName);
    InitSDK();
}

GameADController::~GameADController() { Dispose(); }

void GameADController::InitSDK() {
    PlinthAd::SetPlinthRewardedVideoListener(this);
    PlinthAd::SetPlinthInterstitialAdListener(this);
    PlinthAd::SetPlinthBannerAdListener(this);
    PlinthNS::PlinthConfig::SetPlinthConfigLoader(Loader);
}

// Runs once: an explicit call followed by the destructor's finds _disposed set and leaves the kit
// alone.
void GameADController::Dispose() {
    if (_disposed) return;
    _disposed = true;
    // Only our own registrations: a newer bridge may have taken the kit over.
    if (PlinthAd::RewardedVideoListener() == this) PlinthAd::SetPlinthRewardedVideoListener(nullptr);
    if (PlinthAd::InterstitialAdListener() == this) PlinthAd::SetPlinthInterstitialAdListener(nullptr);
    if (PlinthAd::BannerAdListener() == this) PlinthAd::SetPlinthBannerAdListener(nullptr);
    // A std::function cannot be compared with a function, so target() is asked for the stored
    // pointer. It gives null when the hook is empty or holds another type of callable, and the
    // hook then stays as it is.
    auto* hook = PlinthNS::PlinthConfig::configLoader.target<decltype(&Loader)>();
    if (hook && *hook == &Loader) PlinthNS::PlinthConfig::SetPlinthConfigLoader(nullptr);
}

// A coupon produces GIVEN alone, with no OPEN before it, so listeners must not count on seeing an
// OPEN first.
void GameADController::ShowRewardAd(const std::string& placeId, bool useCoupon) {
    if (useCoupon) {
        Raise(placeId, events::ADStatus::GIVEN);
        return;
    }
    if (PlinthAd::HasReward()) PlinthAd::ShowReward(placeId);
}

void GameADController::ShowInterstitialAD(const std::string& placeId) {
    if (PlinthAd::HasInterstitial()) PlinthAd::ShowInterstitial(placeId);
}

void GameADController::ShowBannerAD() { PlinthAd::ShowBanner(PlinthNS::BannerPos::BOTTOM); }

void GameADController::HideBannerAD() { PlinthAd::HideBanner(); }

bool GameADController::IsInterstitialReady(const std::string&) const { return PlinthAd::HasInterstitial(); }

bool GameADController::IsRewardReadyAD() const { return PlinthAd::HasReward(); }

void GameADController::onRewardedVideoAdPlayStart(const std::string& adEntry, const PlinthNS::AdCallbackInfo&) {
    Raise(adEntry, events::ADStatus::OPEN);
}

void GameADController::onRewardedVideoAdPlayFail(const std::string&, const std::string&, const std::string&) {}

// Exactly one event ends a rewarded advert: GIVEN when the reward was earned, otherwise CLOSE. A
// listener that waits for CLOSE alone misses every rewarded ending.
void GameADController::onRewardedVideoAdPlayClosed(const std::string& adEntry, bool isReward,
                                                   const PlinthNS::AdCallbackInfo&) {
    Raise(adEntry, isReward ? events::ADStatus::GIVEN : events::ADStatus::CLOSE);
}

void GameADController::onRewardedVideoAdPlayClicked(const std::string& adEntry, const PlinthNS::AdCallbackInfo&) {
    Raise(adEntry, events::ADStatus::CLICK);
}

// Interstitials start with SHOW where rewarded adverts start with OPEN. CLOSE and CLICK are shared
// by both kinds, so only the placement name tells those apart.
void GameADController::onInterstitialAdShow(const std::string& adEntry, const PlinthNS::AdCallbackInfo&) {
    Raise(adEntry, events::ADStatus::SHOW);
}

void GameADController::onInterstitialAdClose(const std::string& adEntry, const PlinthNS::AdCallbackInfo&) {
    Raise(adEntry, events::ADStatus::CLOSE);
}

void GameADController::onInterstitialAdClick(const std::string& adEntry, const PlinthNS::AdCallbackInfo&) {
    Raise(adEntry, events::ADStatus::CLICK);
}

}  // namespace game
