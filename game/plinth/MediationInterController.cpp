#include "plinth/MediationInterController.h"

#include "plinth/MediationSdk.h"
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
    if (!PlinthBase::IsNetworkOk()) {
        PlinthBase::Log("[inter]network is not reachable, skip loading " + placementId);
        return;
    }
    if (isPlaying) {
        PlinthBase::Log("[inter]ad " + placementId + "is playing and skip");
        return;
    }
    if (status == LoadingStatus::LOADING) {
        PlinthBase::Log("[inter]ad " + placementId + "is loading skip");
        return;
    }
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
