/*
 * Keeps one full-screen advert placement loaded, shows it on request and passes the SDK's
 * callbacks on to the game. SDK calls go through the member pointers in `_format`, so the same
 * code serves different formats. Init has to accept a placement first; until then TryLoad and Show
 * do nothing and Ready is false. The ad entry stored by Show is copied when a callback arrives and
 * travels with the task queued for the next frame.
 */
#include "plinth/FullScreenAdController.h"

#include "engine/core/Concat.h"
#include "plinth/AdLogParams.h"
#include "plinth/LoadGate.h"
#include "plinth/MainThreadDispatcher.h"
#include "plinth/Plinth.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

void FullScreenAdController::Init(const std::optional<std::string>& id, MediationSdk& sdk) {
    // On this path hasInit stays false, which keeps the other methods from using the null `_sdk`.
    // An id of three characters is refused, one of four is accepted.
    if (!id || id->size() < MinPlacementLength) {
        PlinthBase::Log(eng::Concat(_format.tag, "placement id \"", id.value_or(""), "\" is shorter than 4 characters, ",
                                    _format.plural, " are off"));
        return;
    }
    _sdk = &sdk;
    placementId = *id;
    hasInit = true;
    if (_format.prepare) (_sdk->*_format.prepare)(placementId, {});
}

void FullScreenAdController::TryLoad() {
    if (!hasInit) return;
    if (!ReadyToLoad(_format.tag, placementId, isPlaying, status)) return;
    // Set before the SDK is called: a callback may come on another thread before `load` returns,
    // and its SUCCESS or FAILED must not be overwritten with LOADING.
    status = LoadingStatus::LOADING;
    PlinthBase::Log(eng::Concat(_format.tag, "load ", _format.noun, " ", placementId));
    (_sdk->*_format.load)(placementId, {});
}

bool FullScreenAdController::Ready() const { return hasInit && (_sdk->*_format.ready)(placementId); }

void FullScreenAdController::Show(const std::string& adEntry) {
    if (!hasInit) return;
    // Stored before the SDK call, so that callbacks of this show already find the new entry.
    SetAdEntry(adEntry);
    (_sdk->*_format.show)(placementId);
}

void FullScreenAdController::SetAdEntry(std::string adEntry) {
    std::lock_guard lock(_mutex);
    _adEntry = std::move(adEntry);
}

// Returns a copy made under the lock, since a reference could be read while another thread assigns
// a new entry.
std::string FullScreenAdController::AdEntry() const {
    std::lock_guard lock(_mutex);
    return _adEntry;
}

void FullScreenAdController::Loaded(std::string_view line, const std::string& id) {
    PlinthBase::Log(line);
    Plinth::Log(PlinthEvent::AD_LOAD, AdLogParams::Load(id, _format.type));
    status = LoadingStatus::SUCCESS;
}

void FullScreenAdController::LoadFailed(std::string_view callback, const std::string& id, const AdError& error) {
    PlinthBase::Log(eng::Concat(_format.tag, callback, " ", id, " ", error.code, " ", error.message));
    Plinth::Log(PlinthEvent::AD_LOAD_FAIL, AdLogParams::LoadFail(id, _format.type, error));
    status = LoadingStatus::FAILED;
}

void FullScreenAdController::Started(std::string_view line, const std::string& id, const AdCallbackInfo& info,
                                     TellGame tell) {
    PlinthBase::Log(line);
    isPlaying = true;
    Plinth::Log(PlinthEvent::AD_SHOW, AdLogParams::Show(info, id, _format.type));
    TellNextFrame(std::move(tell));
}

void FullScreenAdController::Closed(std::string_view line, TellGame tell) {
    PlinthBase::Log(line);
    // The entry is read now, so a Show made before the next frame cannot change which one is
    // reported. In the task isPlaying is cleared first, because TryLoad passes it to ReadyToLoad.
    MainThreadDispatcher::RunNextFrame(GetGuard(), [this, entry = AdEntry(), tell = std::move(tell)] {
        isPlaying = false;
        TryLoad();
        tell(entry);
    });
}

void FullScreenAdController::Clicked(std::string_view line, const std::string& id, const AdCallbackInfo& info,
                                     TellGame tell) {
    PlinthBase::Log(line);
    Plinth::Log(PlinthEvent::AD_CLICK, AdLogParams::Show(info, id, _format.type));
    TellNextFrame(std::move(tell));
}

void FullScreenAdController::Tell(std::string_view line, TellGame tell) {
    PlinthBase::Log(line);
    TellNextFrame(std::move(tell));
}

// The guard goes along because `tell` may hold a reference to the controller, as the interstitial
// listener's lambdas do.
void FullScreenAdController::TellNextFrame(TellGame tell) {
    MainThreadDispatcher::RunNextFrame(GetGuard(), [entry = AdEntry(), tell = std::move(tell)] { tell(entry); });
}

}  // namespace PlinthNS
