#pragma once
#include <string>

#include "engine/task/Task.h"
#include "engine/tween/Tween.h"
#include "widget/LabelButton.h"

namespace eng {
class Image;
}

namespace game {

// An on/off switch: a ball sliding between the two ends of its track, with the "closed" and the
// "open" track images swapped once the ball has arrived.
class SimpleToggle : public LabelButton {
public:
    static constexpr float BallX = 36;
    static constexpr float MoveSeconds = 0.333f;
    static constexpr int MoveMs = 333;

    eng::Image* Close() const { return M_Close; }
    eng::Image* Open() const { return M_Open; }
    eng::Image* Ball() const { return M_Ball; }

    // The label button's show, then the switch closed when `toggle`, open otherwise.
    void Show(std::string text, eng::Color color, eng::Color color2, bool toggle);
    eng::Task<> CloseTween();
    eng::Task<> OpenTween();

protected:
    void SetUp() override;

private:
    eng::Task<> Move(bool open);

    eng::Image* M_Close = nullptr;
    eng::Image* M_Open = nullptr;
    eng::Image* M_Ball = nullptr;
    eng::Tween _move;
    // A newer move supersedes an older one still waiting, so only the last one sets the end state.
    unsigned _moves = 0;
};

}  // namespace game
