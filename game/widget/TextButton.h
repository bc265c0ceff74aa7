#pragma once
#include <string>

#include "engine/core/Math.h"
#include "widget/SimpleButton.h"

namespace eng {
class Text;
}

namespace game {

// A plain button with a caption.
class TextButton : public SimpleButton {
public:
    eng::Text* Text() const { return M_Text; }

    // Caption `text`, background in `color`.
    void Show(std::string text, eng::Color color);

protected:
    void SetUp() override;

    eng::Text* M_Text = nullptr;
};

}  // namespace game
