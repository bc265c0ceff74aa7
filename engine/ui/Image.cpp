/*
 * Draws one sprite at the rectangle's size, placed by the object's world matrix and multiplied by
 * the effective colour.
 */
#include "engine/ui/Image.h"

#include "engine/scene/PrefabReader.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Image::Draw(DrawContext& context, float alpha) {
    RectTransform& rt = Rect();
    context.DrawSprite(_sprite, transform().LocalToWorld(), rt.Size(), Effective(alpha), rt.Pivot(), Greyscale());
}

void Image::Deserialize(const PrefabReader& r) {
    if (r.Has("sprite")) {
        const std::string text = r.String("sprite");
        auto sprite = Sprite::Parse(text);
        // Fail must not return here: the next line dereferences the sprite, which is empty on this
        // path.
        if (!sprite) r.Fail("sprite", "\"" + text + "\" is neither a shape nor a texture key");
        _sprite = *sprite;
    }
    SetGreyscale(r.Bool("greyscale", Greyscale()));
    DeserializeGraphic(r);
}

}  // namespace eng
