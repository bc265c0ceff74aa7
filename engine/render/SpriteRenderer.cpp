/*
 * Draws the stored sprite with its object's world transform and loads its fields from a prefab; an
 * absent "sprite" key keeps the current one.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/scene/PrefabReader.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"

namespace eng {

void SpriteRenderer::Render(DrawContext& context) {
    context.DrawSprite(_sprite, transform().LocalToWorld(), _size, _color);
}

void SpriteRenderer::Deserialize(const PrefabReader& r) {
    if (r.Has("sprite")) {
        const std::string text = r.String("sprite");
        auto sprite = Sprite::Parse(text);
        if (!sprite) r.Fail("sprite", "\"" + text + "\" is neither a shape nor a texture key");
        // Valid only if Fail does not return when Parse gave nullopt.
        _sprite = *sprite;
    }
    r.Read(*this, Field{"color", &SpriteRenderer::_color}, Field{"size", &SpriteRenderer::_size});
    DeserializeSorting(r);
}

}  // namespace eng
