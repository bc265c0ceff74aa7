/*
 * Handles the game-level events: prop requests, granted rewards, the reset and the daily sign-in.
 * A prop takes two steps: RequestProp asks the ad service for a reward under the prop's name, and
 * OnAdHandler applies the prop when that name comes back with status GIVEN. Free uses and watched
 * adverts thus share one path to the board.
 */
#include <string>

#include "boot/GameManager.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "plugins/persist/TimeHelper.h"
#include "progress/IGlobal.h"
#include "progress/ILevel.h"
#include "sdk/IGameAD.h"
#include "sdk/IZavController.h"
#include "stage/IStage.h"
#include "ui/IGameUI.h"

namespace game {

namespace {

using eng::ServiceRegistry;

// These names are sent as the placement and compared with ADUnitID on return, so both sides must
// use the same constant.
constexpr const char* kShuffle = "ShuffleProp";
constexpr const char* kFilter = "FilterProp";
constexpr const char* kDouble = "DoubleProp";
constexpr const char* kMultiple = "MultipleProp";

// A free use is spent only after the prop was applied (inside ShowRewardAd's GIVEN), so a prop that
// fails to apply costs nothing.
void RequestProp(const char* placement, bool (IGlobal::*canUse)() const, void (IGlobal::*use)()) {
    ServiceRegistry& r = *ServiceRegistry::Main();
    IGlobal& global = r.Get<IGlobal>();
    IGameAD& ad = r.Get<IGameAD>();
    // A free use takes precedence over an advert. With neither at hand, the tip screen is opened
    // and no prop is requested.
    if ((global.*canUse)()) {
        ad.ShowRewardAd(placement, true);
        (global.*use)();
    } else if (ad.IsRewardReadyAD()) {
        ad.ShowRewardAd(placement, false);
    } else {
        eng::EventBus::Main().Raise(events::U2UChangeUI::Event, events::U2UChangeUI{true, "TipUI"});
    }
}

}  // namespace

void GameManager::OnShufflePropHandler(const std::any&) {
    RequestProp(kShuffle, &IGlobal::PropShuffleNumCanUse, &IGlobal::UsePropShuffle);
}

void GameManager::OnFilterPropHandler(const std::any&) {
    RequestProp(kFilter, &IGlobal::PropFilterNumCanUse, &IGlobal::UsePropFilter);
}

void GameManager::OnDoublePropHandler(const std::any&) {
    RequestProp(kDouble, &IGlobal::PropDoubleNumCanUse, &IGlobal::UsePropDouble);
}

void GameManager::OnMultiplePropHandler(const std::any&) {
    RequestProp(kMultiple, &IGlobal::PropMultipleNumCanUse, &IGlobal::UsePropMultiple);
}

void GameManager::OnAdHandler(const std::any& payload) {
    const auto* e = eng::As<events::EADEvent>(payload);
    // A payload of another type, or any status but GIVEN, changes nothing on the board.
    if (!e || e->Status != events::ADStatus::GIVEN) return;
    ServiceRegistry& r = *ServiceRegistry::Main();
    if (e->ADUnitID == kShuffle) {
        r.Get<IStage>().UseShuffleProp();
    } else if (e->ADUnitID == kMultiple) {
        r.Get<IStage>().UseMultipleProp();
        eng::EventBus::Main().Raise(events::GameMultiple::Event);
    } else if (e->ADUnitID == kFilter) {
        r.Get<IStage>().UseFilterProp();
    } else if (e->ADUnitID == kDouble) {
        r.Get<IStage>().UseDoubleProp();
    }
}

// Level data is reset before the board and the game screen, so neither is reset while the old data
// still stands.
void GameManager::OnResetHandler(const std::any&) {
    ServiceRegistry& r = *ServiceRegistry::Main();
    r.Get<ILevel>().ResetDate();
    r.Get<IStage>().Reset();
    r.Get<IGameUI>().Reset();
}

void GameManager::OnEZAVOpenHandler(const std::any& payload) {
    const auto* e = eng::As<events::EZAVOpen>(payload);
    if (!e || !e->Open) return;
    ServiceRegistry& r = *ServiceRegistry::Main();
    IGlobal& global = r.Get<IGlobal>();
    int64_t zeroDay = global.ZeroDay();
    // Zero means no time is stored, so the sign-in is shown. With 2000 stored, a current time of
    // 1500 or 2000 returns here, while 2001 goes on.
    if (zeroDay != 0 && zeroDay >= TimeHelper::GetLocalTimeStamp(true)) return;
    // Moved on before the screen is shown, so a further open event is measured against the new
    // time.
    global.SetNextZeroDay();
    r.Get<IZavController>().ShowDailySign();
}

}  // namespace game
