#include "widget/Ball.h"

#include "core/Utils.h"
#include "engine/scene/PrefabReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

void Ball::Deserialize(const eng::PrefabReader& reader) {
    _a = reader.Component<eng::Image>("a");
    _b = reader.Component<eng::Image>("b");
    _text = reader.Component<eng::Text>("text");
}

void Ball::Show(int p) {
    bool odd = (p / 10) % 2 != 0;
    eng::Image* use = odd ? _b : _a;
    if (eng::Image* other = odd ? _a : _b) other->SetEnabled(false);
    if (use) {
        use->SetEnabled(true);
        use->SetColor(Utils::ConvertNodeColor(p));
    }
    if (_text) {
        std::string label = Utils::ConvertNodeString(p);
        _text->SetFontSize(Utils::ConvertPreviewFontSize(label));
        _text->SetText(std::move(label));
        _text->SetEnabled(true);
    }
}

}  // namespace game
