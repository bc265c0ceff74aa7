/*
 * Shows the range of values as a row of badges and returns to play on close. Closing touches no
 * view directly: it raises a change event for the screen's controller to hide it, then GameStart.
 */
#include "ui/InfoUI.h"

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/scene/PrefabReader.h"
#include "ui/ScreenColors.h"
#include "widget/Ball.h"
#include "widget/SimpleButton.h"

namespace game {

void InfoUI::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"closeBtn", &InfoUI::_closeBtn}, Field{"backGround", &InfoUI::_backGround},
                Field{"balls", &InfoUI::_balls});
}

void InfoUI::OnEnable() {
    // Only the first call adds the click handler, so enabling the view again does not add another.
    if (_started) return;
    _started = true;
    if (_closeBtn) _closeBtn->AddHandler([this] { OnCloseClick(); });
}

void InfoUI::OnDestroy() {
    if (_closeBtn) _closeBtn->RemoveHandler();
}

void InfoUI::SetPositive(const eng::Color&) {}

void InfoUI::SetNegative(const eng::Color& color) { SetBackground(_backGround, color); }

void InfoUI::Show(int min, int max) {
    // The shorter of range and badge list ends the loop: values 2 to 5 with three badges show 2, 3
    // and 4.
    for (int k = 0; min + k <= max && k < int(_balls.size()); ++k)
        if (Ball* ball = _balls[size_t(k)]) ball->Show(min + k);
}

void InfoUI::OnCloseClick() {
    eng::EventBus& bus = eng::EventBus::Main();
    bus.Raise(events::U2UChangeUI::Event, events::U2UChangeUI{false, "InfoUI"});
    bus.Raise(events::GameStart::Event);
}

}  // namespace game
