/*
 * Supplies the shared full-screen controller with the texts, advert type and SDK calls for
 * interstitials.
 */
#include "plinth/MediationInterController.h"

namespace PlinthNS {

namespace {
// The null entry sits where the reward format has its settings call; the SDK interface offers none
// for interstitials.
constexpr FullScreenAdFormat InterFormat{"[inter]",
                                     "interstitials",
                                     "inter",
                                     PlinthAdType::interstitial,
                                     nullptr,
                                     &MediationSdk::LoadInterstitial,
                                     &MediationSdk::HasInterstitialReady,
                                     &MediationSdk::ShowInterstitial};
}  // namespace

MediationInterController::MediationInterController() : FullScreenAdController(InterFormat), listenerImpl(*this) {}

}  // namespace PlinthNS
