#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Built-in shapes, rasterised with analytic coverage at the pixel size they are drawn at.
enum class Shape : uint8_t {
    Rect,
    Disc,         // an ellipse filling the rectangle
    Ring,         // param: thickness as a fraction of the radius (0..1)
    RoundedRect,  // param: corner radius in the drawing's own units (world or canvas units)
    Capsule,      // a rectangle with fully round ends along its longer side
    Glow,         // a disc fading from opaque at the centre to clear at the edge
};

// What a sprite renderer or an image shows: a texture (an asset key of a PNG under the assets
// folder) or, without one, a built-in shape. Colour and size belong to the drawing component.
struct Sprite {
    Shape shape = Shape::Rect;
    float param = 0;
    std::string texture;

    static Sprite Of(Shape shape, float param = 0) { return Sprite{shape, param, {}}; }
    static Sprite Texture(std::string key) { return Sprite{Shape::Rect, 0, std::move(key)}; }
    bool IsTexture() const { return !texture.empty(); }
    bool operator==(const Sprite&) const = default;

    // Text form used by prefabs: "rect", "disc", "ring:0.2", "roundrect:24", "capsule", "glow", or a
    // texture key ending in ".png" / ".jpg". Anything else is nullopt.
    static std::optional<Sprite> Parse(std::string_view text);
};

}  // namespace eng
