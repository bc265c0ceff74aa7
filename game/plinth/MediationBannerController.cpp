/*
 * Turns the game's banner requests into SDK calls. What the game wants (`canShow`, `lastPos`) is
 * kept apart from the load state (`status`), so a request made before the banner has loaded is
 * remembered. Until Init accepts a placement id, the load, show, hide and remove calls do nothing.
 */
#include "plinth/MediationBannerController.h"

#include "plinth/MediationSdk.h"
#include "plinth/LoadGate.h"
#include "plinth/PlinthBase.h"
#include "plinth/PlinthConfig.h"

namespace PlinthNS {

void MediationBannerController::Init(const std::optional<std::string>& id, int width, int height, MediationSdk& sdk) {
    if (!id || id->size() < MinPlacementLength) {
        PlinthBase::Log("[banner]placement id \"" + id.value_or("") + "\" is shorter than 4 characters, the banner is off");
        return;
    }
    _sdk = &sdk;
    placementId = *id;
    hasInit = true;
    bannerWidth = width > 0 ? width : PlinthConfig::DefaultBannerWidth();
    bannerHeight = height > 0 ? height : PlinthConfig::DefaultBannerHeight();
    TryLoad();
}

void MediationBannerController::TryLoad() {
    if (!hasInit) return;
    if (!ReadyToLoad("[banner]", placementId, false, status)) return;
    // Set before the SDK call, because a callback on another thread may report the result before
    // that call returns, and a later write would overwrite it.
    status = LoadingStatus::LOADING;
    PlinthBase::Log("[banner]load banner " + placementId + " " + std::to_string(bannerWidth) + "x" +
                    std::to_string(bannerHeight));
    _sdk->LoadBanner(placementId, bannerWidth, bannerHeight);
}

void MediationBannerController::ShowOrReShowBanner(BannerPos pos) {
    if (!hasInit) return;
    canShow = true;
    lastPos = pos;
    if (status == LoadingStatus::SUCCESS) Show();
}

void MediationBannerController::Show() {
    if (hasFirstShow)
        _sdk->ReShowBanner(placementId);
    else
        _sdk->ShowBanner(placementId, lastPos);
}

void MediationBannerController::HideBanner() {
    if (!hasInit) return;
    // `status` and `hasFirstShow` stay as they are, so a hidden banner can be shown again without
    // a new load.
    canShow = false;
    _sdk->HideBanner(placementId);
}

void MediationBannerController::RemoveBanner() {
    if (!hasInit) return;
    canShow = false;
    // Sends the next Show through ShowBanner, which passes a position; ReShowBanner takes none.
    hasFirstShow = false;
    _sdk->RemoveBanner(placementId);
    // A removed banner is gone from the SDK: the next reload fetches a new one.
    status = LoadingStatus::UNKNOW;
}

}  // namespace PlinthNS
