/*
 * Slides a ball along a track and swaps the track images at the end. Show, CloseTween and
 * OpenTween all lead to Move, which blocks clicks during the slide and uses the _moves counter so
 * that just the newest call finishes.
 */
#include "widget/SimpleToggle.h"

#include "engine/task/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "widget/WidgetParts.h"

namespace game {

void SimpleToggle::SetUp() {
    LabelButton::SetUp();
    M_Close = FindPart<eng::Image>(gameObject(), "Toggle/Close", "SimpleToggle");
    M_Open = FindPart<eng::Image>(gameObject(), "Toggle/Open", "SimpleToggle");
    M_Ball = FindPart<eng::Image>(gameObject(), "Toggle/Ball", "SimpleToggle");
}

void SimpleToggle::Show(std::string text, eng::Color color, eng::Color color2, bool toggle) {
    LabelButton::Show(std::move(text), color, color2);
    if (toggle)
        CloseTween().Forget();
    else
        OpenTween().Forget();
}

eng::Task<> SimpleToggle::CloseTween() { return Move(false); }

eng::Task<> SimpleToggle::OpenTween() { return Move(true); }

eng::Task<> SimpleToggle::Move(bool open) {
    unsigned move = ++_moves;
    // Uses the interactable flag, not the enabled one written by SimpleButton::Apply, so the slide
    // and the locks do not undo each other.
    if (M_Self) M_Self->SetInteractable(false);
    _move.Kill();
    if (M_Ball) _move = eng::Tweens::DoLocalMoveX(M_Ball->transform(), open ? BallX : -BallX, MoveSeconds);
    // The wait stands for the tween's length, so MoveMs and MoveSeconds must change together.
    co_await eng::Delay(MoveMs, GetGuard());
    // If a second move starts during the first one's wait, the first resumes with 1 against 2 and
    // leaves images and button to the second.
    if (move != _moves) co_return;
    if (M_Close) M_Close->SetEnabled(!open);
    if (M_Open) M_Open->SetEnabled(open);
    if (M_Self) M_Self->SetInteractable(true);
}

}  // namespace game
