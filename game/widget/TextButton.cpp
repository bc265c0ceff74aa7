/*
 * Adds a caption to the base button. The text child is found at Awake, and Show skips whatever
 * part is missing.
 */
#include "widget/TextButton.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "widget/WidgetParts.h"

namespace game {

void TextButton::SetUp() {
    SimpleButton::SetUp();
    M_Text = FindPart<eng::Text>(gameObject(), "Text", "TextButton");
}

void TextButton::Show(std::string text, eng::Color color) {
    if (M_Text) M_Text->SetText(std::move(text));
    if (M_BackGround) M_BackGround->SetColor(color);
}

}  // namespace game
