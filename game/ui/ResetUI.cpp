/*
 * Turns the two buttons of the reset screen into events. Both ways out close the screen and then
 * raise GameStart; confirming also raises U2GReset in between. The view neither hides itself nor
 * resets anything, which is left to the events' subscribers.
 */
#include "ui/ResetUI.h"

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/scene/PrefabReader.h"
#include "ui/ScreenColors.h"
#include "widget/SimpleButton.h"

namespace game {

namespace {

void Close() {
    eng::EventBus::Main().Raise(events::U2UChangeUI::Event, events::U2UChangeUI{false, "ResetUI"});
}

}  // namespace

void ResetUI::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"resetBtn", &ResetUI::_resetBtn}, Field{"closeBtn", &ResetUI::_closeBtn},
                Field{"backGround", &ResetUI::_backGround});
}

void ResetUI::OnEnable() {
    // Handlers are added once, however often the view is enabled, and removed in OnDestroy because
    // they capture `this`.
    if (_started) return;
    _started = true;
    if (_resetBtn) _resetBtn->AddHandler([this] { OnResetClick(); });
    if (_closeBtn) _closeBtn->AddHandler([this] { OnCloseClick(); });
}

void ResetUI::OnDestroy() {
    if (_resetBtn) _resetBtn->RemoveHandler();
    if (_closeBtn) _closeBtn->RemoveHandler();
}

void ResetUI::SetPositive(const eng::Color&) {}

void ResetUI::SetNegative(const eng::Color& color) { SetBackground(_backGround, color); }

void ResetUI::OnResetClick() {
    Close();
    eng::EventBus& bus = eng::EventBus::Main();
    // Goes out ahead of GameStart, so play is announced only after the reset has been.
    bus.Raise(events::U2GReset::Event);
    bus.Raise(events::GameStart::Event);
}

void ResetUI::OnCloseClick() {
    Close();
    eng::EventBus::Main().Raise(events::GameStart::Event);
}

}  // namespace game
