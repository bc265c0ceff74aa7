#pragma once
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

// A sprite (texture or built-in shape) stretched over the rectangle; takes presses by default.
class Image : public Graphic {
public:
    Image() : Graphic(true) {}

    const eng::Sprite& Sprite() const { return _sprite; }
    void SetSprite(eng::Sprite sprite) { _sprite = std::move(sprite); }
    void Draw(DrawContext& context, float alpha) override;
    // "sprite" (see Sprite::Parse), "greyscale", "color", "raycastTarget".
    void Deserialize(const PrefabReader& reader) override;

private:
    eng::Sprite _sprite = Sprite::Of(Shape::Rect);
};

}  // namespace eng
