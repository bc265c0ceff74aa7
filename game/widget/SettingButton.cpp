/*
 * Adds an arrow graphic to the label button's parts, found at Awake.
 */
#include "widget/SettingButton.h"

#include "engine/ui/Graphic.h"
#include "widget/WidgetParts.h"

namespace game {

void SettingButton::SetUp() {
    LabelButton::SetUp();
    M_Arrow = FindPart<eng::Graphic>(gameObject(), "Arrow", "SettingButton");
}

}  // namespace game
