#pragma once
#include "engine/core/Math.h"
#include "widget/SimpleButton.h"

namespace eng {
class Graphic;
}

namespace game {

// A button with an icon and an advert badge (the prop buttons). The icon is a graphic, so it may
// be a glyph of the icon font as well as an image.
class ImageButton : public SimpleButton {
public:
    eng::Graphic* MIcon() const { return M_Icon; }

    // Icon and advert badge in `color`, background in `color2`.
    void Show(eng::Color color, eng::Color color2);
    void SetAdIcon(bool isShow);

protected:
    void SetUp() override;

    eng::Graphic* M_Icon = nullptr;
    eng::Graphic* M_IconAd = nullptr;
};

}  // namespace game
