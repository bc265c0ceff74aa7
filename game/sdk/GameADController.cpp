#include "sdk/GameADController.h"

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"

namespace game {

void GameADController::ShowRewardAd(const std::string& placeId, bool useCoupon) {
    if (!useCoupon) return;
    eng::EventBus::Main().Raise(events::EADEvent::Event, events::EADEvent{placeId, events::ADStatus::GIVEN});
}

void GameADController::ShowBannerAD() { eng::log::Info("ShowBannerAD: no banner is loaded"); }

}  // namespace game
