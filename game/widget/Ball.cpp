/*
 * Draws a number badge by enabling one of two images and writing a label. Show picks the image
 * from the value itself and takes colour, label and font size from Utils; a part that is null is
 * skipped.
 */
#include "widget/Ball.h"

#include "core/Utils.h"
#include "engine/scene/PrefabReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

void Ball::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"a", &Ball::_a}, Field{"b", &Ball::_b}, Field{"text", &Ball::_text});
}

void Ball::Show(int p) {
    // Integer division drops the units: 30 gives 3, odd, so _b is used; 25 gives 2, even, so _a.
    bool odd = (p / 10) % 2 != 0;
    eng::Image* use = odd ? _b : _a;
    if (eng::Image* other = odd ? _a : _b) other->SetEnabled(false);
    if (use) {
        use->SetEnabled(true);
        use->SetColor(Utils::ConvertNodeColor(p));
    }
    if (_text) {
        std::string label = Utils::ConvertNodeString(p);
        // The size is worked out from the label, so this must come before the label is moved away.
        _text->SetFontSize(Utils::ConvertPreviewFontSize(label));
        _text->SetText(std::move(label));
        _text->SetEnabled(true);
    }
}

}  // namespace game
