#include "sdk/GameZavController.h"

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"

namespace game {

void GameZavController::ShowZavEvent(const std::string& eventName) { eng::log::Info("ShowZavEvent:" + eventName); }

void GameZavController::OpenRule(int) {
    eng::EventBus::Main().Raise(events::U2GPPRule::Event, events::U2GPPRule{true});
}

void GameZavController::ShowTixian() {
    eng::EventBus::Main().Raise(events::U2GPPCashOut::Event, events::U2GPPCashOut{{}, true});
}

}  // namespace game
