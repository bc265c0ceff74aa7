#include "plinth/MediationRewardController.h"

#include "plinth/MediationSdk.h"
#include "plinth/LoadGate.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

void MediationRewardController::Init(const std::optional<std::string>& id, MediationSdk& sdk) {
    if (!id || id->size() < MinPlacementLength) {
        PlinthBase::Log("[reward]placement id \"" + id.value_or("") + "\" is shorter than 4 characters, rewarded videos are off");
        return;
    }
    _sdk = &sdk;
    placementId = *id;
    hasInit = true;
    _sdk->AddRewardedVideoSettings(placementId, {});
}

void MediationRewardController::TryLoad() {
    if (!hasInit) return;
    if (!ReadyToLoad("[reward]", placementId, isPlaying, status)) return;
    status = LoadingStatus::LOADING;
    PlinthBase::Log("[reward]load reward " + placementId);
    _sdk->LoadRewardedVideo(placementId, {});
}

bool MediationRewardController::HasReward() const { return hasInit && _sdk->HasRewardedVideoReady(placementId); }

void MediationRewardController::ShowReward(const std::string& adEntry) {
    if (!hasInit) return;
    listenerImpl.SetAdEntry(adEntry);
    _sdk->ShowRewardedVideo(placementId);
}

}  // namespace PlinthNS
