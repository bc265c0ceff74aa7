/*
 * Wraps an engine button: handlers go straight to it, and its enabled state is derived from two
 * lock flags. Lock, Unlock and SetScreenLocked each change one flag and then call Apply, the one
 * place here that writes the enabled state.
 */
#include "widget/SimpleButton.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "widget/WidgetParts.h"

namespace game {

void SimpleButton::SetUp() {
    M_Self = FindPart<eng::Button>(gameObject(), "", "SimpleButton");
    M_BackGround = FindPart<eng::Image>(gameObject(), "", "SimpleButton");
}

void SimpleButton::AddHandler(std::function<void()> call) {
    if (M_Self) M_Self->AddListener(std::move(call));
}

void SimpleButton::RemoveHandler() {
    if (M_Self) M_Self->RemoveAllListeners();
}

void SimpleButton::Lock() {
    // A flag, not a counter: one Unlock ends any number of Lock calls.
    _locked = true;
    Apply();
}

void SimpleButton::Unlock() {
    _locked = false;
    Apply();
}

void SimpleButton::SetScreenLocked(bool locked) {
    _screenLocked = locked;
    Apply();
}

void SimpleButton::Apply() {
    if (M_Self) M_Self->SetEnabled(!_locked && !_screenLocked);
}

}  // namespace game
