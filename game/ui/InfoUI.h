#pragma once
#include <vector>

#include "ui/BaseUI.h"

namespace eng {
class Image;
}

namespace game {

class Ball;
class SimpleButton;

// The info screen's view: a badge for each value the board can deal now.
class InfoUI : public BaseUI {
public:
    // "closeBtn" (SimpleButton), "backGround" (image), "balls" (objects with a Ball).
    void Deserialize(const eng::PrefabReader& reader) override;
    void OnEnable() override;
    void OnDestroy() override;

    void SetPositive(const eng::Color& color) override;
    // The full-screen background, dimmed.
    void SetNegative(const eng::Color& color) override;

    // Badge k shows value min + k, for every value up to max that has a badge.
    void Show(int min, int max);

private:
    void OnCloseClick();

    SimpleButton* _closeBtn = nullptr;
    eng::Image* _backGround = nullptr;
    std::vector<Ball*> _balls;
    bool _started = false;
};

}  // namespace game
