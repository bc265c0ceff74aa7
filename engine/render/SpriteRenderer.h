#pragma once
#include "engine/core/Math.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace eng {

// Draws a sprite (texture or built-in shape) centred on its object, `Size` world units across
// before the object's scale.
class SpriteRenderer : public Renderable {
public:
    const eng::Sprite& Sprite() const { return _sprite; }
    void SetSprite(eng::Sprite sprite) { _sprite = std::move(sprite); }
    eng::Color Color() const { return _color; }
    void SetColor(eng::Color c) { _color = c; }
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 s) { _size = s; }

    void Render(DrawContext& context) override;
    // "sprite" (see Sprite::Parse), "color", "size", "sortingLayer", "sortingOrder".
    void Deserialize(const PrefabReader& reader) override;

private:
    eng::Sprite _sprite = Sprite::Of(Shape::Rect);
    eng::Color _color{};
    Vec2 _size{1, 1};
};

}  // namespace eng
