#pragma once
#include <string>

#include "engine/core/Math.h"
#include "widget/SimpleButton.h"

namespace eng {
class Graphic;
class Text;
}  // namespace eng

namespace game {

// A button with an icon and a caption.
class LabelButton : public SimpleButton {
public:
    eng::Graphic* MIcon() const { return M_Icon; }
    eng::Text* MText() const { return M_Text; }

    // Caption `text`, icon in `color`, background in `color2`.
    void Show(std::string text, eng::Color color, eng::Color color2);

protected:
    void SetUp() override;

    eng::Graphic* M_Icon = nullptr;
    eng::Text* M_Text = nullptr;
};

}  // namespace game
