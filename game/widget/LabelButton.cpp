/*
 * Extends the base button with an icon and a caption, found as child objects at Awake. Show sets
 * just the parts that were found, so a call before Awake changes nothing.
 */
#include "widget/LabelButton.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "widget/WidgetParts.h"

namespace game {

void LabelButton::SetUp() {
    SimpleButton::SetUp();
    M_Icon = FindPart<eng::Graphic>(gameObject(), "Icon", "LabelButton");
    M_Text = FindPart<eng::Text>(gameObject(), "Text", "LabelButton");
}

void LabelButton::Show(std::string text, eng::Color color, eng::Color color2) {
    if (M_Text) M_Text->SetText(std::move(text));
    if (M_Icon) M_Icon->SetColor(color);
    if (M_BackGround) M_BackGround->SetColor(color2);
}

}  // namespace game
