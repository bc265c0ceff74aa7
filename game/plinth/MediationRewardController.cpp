/*
 * Supplies the shared full-screen controller with the texts, advert type and SDK calls for
 * rewarded videos.
 */
#include "plinth/MediationRewardController.h"

namespace PlinthNS {

namespace {
// Entries are matched by position. AddRewardedVideoSettings and LoadRewardedVideo have the same
// signature, so the compiler would not notice if they were swapped.
constexpr FullScreenAdFormat RewardFormat{"[reward]",
                                      "rewarded videos",
                                      "reward",
                                      PlinthAdType::reward,
                                      &MediationSdk::AddRewardedVideoSettings,
                                      &MediationSdk::LoadRewardedVideo,
                                      &MediationSdk::HasRewardedVideoReady,
                                      &MediationSdk::ShowRewardedVideo};
}  // namespace

MediationRewardController::MediationRewardController() : FullScreenAdController(RewardFormat), listenerImpl(*this) {}

}  // namespace PlinthNS
