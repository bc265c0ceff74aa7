#include "plinth/MediationInterController.h"

#include "plinth/MediationSdk.h"
#include "plinth/LoadGate.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

void MediationInterController::Init(const std::optional<std::string>& id, MediationSdk& sdk) {
    if (!id || id->size() < MinPlacementLength) {
        PlinthBase::Log("[inter]placement id \"" + id.value_or("") + "\" is shorter than 4 characters, interstitials are off");
        return;
    }
    _sdk = &sdk;
    placementId = *id;
    hasInit = true;
}

void MediationInterController::TryLoad() {
    if (!hasInit) return;
    if (!ReadyToLoad("[inter]", placementId, isPlaying, status)) return;
    status = LoadingStatus::LOADING;
    PlinthBase::Log("[inter]load inter " + placementId);
    _sdk->LoadInterstitial(placementId, {});
}

bool MediationInterController::HasInter() const { return hasInit && _sdk->HasInterstitialReady(placementId); }

void MediationInterController::ShowInter(const std::string& adEntry) {
    if (!hasInit) return;
    listenerImpl.SetAdEntry(adEntry);
    _sdk->ShowInterstitial(placementId);
}

}  // namespace PlinthNS
