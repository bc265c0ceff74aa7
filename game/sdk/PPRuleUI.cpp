/*
 * Shows the rule screen, whose close button raises the rule event with false instead of hiding the
 * screen itself.
 */
#include "sdk/PPRuleUI.h"

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/scene/PrefabReader.h"
#include "widget/SimpleButton.h"

namespace game {

void PPRuleUI::Deserialize(const eng::PrefabReader& reader) {
    reader.Read(*this, eng::Field{"go_BtnClose", &PPRuleUI::go_BtnClose});
}

void PPRuleUI::OnEnable() {
    // Later showings return here, so the close handler is added just once and stays until
    // OnDestroy removes it.
    if (_started) return;
    _started = true;
    if (go_BtnClose)
        go_BtnClose->AddHandler(
            [] { eng::EventBus::Main().Raise(events::U2GPPRule::Event, events::U2GPPRule{false}); });
}

void PPRuleUI::OnDestroy() {
    if (go_BtnClose) go_BtnClose->RemoveHandler();
}

void PPRuleUI::SetPositive(const eng::Color&) {}

void PPRuleUI::SetNegative(const eng::Color&) {}

}  // namespace game
