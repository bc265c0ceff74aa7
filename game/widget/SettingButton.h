#pragma once
#include "widget/LabelButton.h"

namespace game {

// A settings row: icon, caption and an arrow.
class SettingButton : public LabelButton {
public:
    eng::Graphic* MArrow() const { return M_Arrow; }

protected:
    void SetUp() override;

    eng::Graphic* M_Arrow = nullptr;
};

}  // namespace game
