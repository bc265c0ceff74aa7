#pragma once
#include "ui/BaseUI.h"

namespace eng {
class Image;
}

namespace game {

class SimpleButton;

// The reset screen's view: confirm starting the board and the score over, or go back to play.
class ResetUI : public BaseUI {
public:
    // "resetBtn", "closeBtn" (SimpleButton), "backGround" (image).
    void Deserialize(const eng::PrefabReader& reader) override;
    void OnEnable() override;
    void OnDestroy() override;

    void SetPositive(const eng::Color& color) override;
    // The full-screen background, dimmed.
    void SetNegative(const eng::Color& color) override;

private:
    void OnResetClick();
    void OnCloseClick();

    SimpleButton* _resetBtn = nullptr;
    SimpleButton* _closeBtn = nullptr;
    eng::Image* _backGround = nullptr;
    bool _started = false;
};

}  // namespace game
