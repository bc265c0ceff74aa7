#pragma once
#include "engine/scene/Component.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace game {

// A ball badge of the info screen: value p on a disc (image A) or, when p's tens are odd, on a
// rounded square (image B), as the balls on the board look.
class Ball : public eng::Component {
public:
    // "a", "b" (objects with an image), "text" (object with a text).
    void Deserialize(const eng::PrefabReader& reader) override;
    void Show(int p);

private:
    eng::Image* _a = nullptr;
    eng::Image* _b = nullptr;
    eng::Text* _text = nullptr;
};

}  // namespace game
