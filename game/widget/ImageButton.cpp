/*
 * Adds an icon and an advert badge to the base button. Both are looked up by child name at Awake
 * and stay null when the asset lacks them, so each use checks first.
 */
#include "widget/ImageButton.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "widget/WidgetParts.h"

namespace game {

void ImageButton::SetUp() {
    SimpleButton::SetUp();
    M_Icon = FindPart<eng::Graphic>(gameObject(), "Icon", "ImageButton");
    M_IconAd = FindPart<eng::Graphic>(gameObject(), "IconAd", "ImageButton");
}

void ImageButton::Show(eng::Color color, eng::Color color2) {
    if (M_Icon) M_Icon->SetColor(color);
    if (M_BackGround) M_BackGround->SetColor(color2);
    if (M_IconAd) M_IconAd->SetColor(color);
}

void ImageButton::SetAdIcon(bool isShow) {
    // Switches the badge's whole object rather than the graphic alone, so anything below it goes
    // too.
    if (M_IconAd) M_IconAd->gameObject().SetActive(isShow);
}

}  // namespace game
