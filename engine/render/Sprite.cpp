/*
 * Parses a sprite's text form by checking for an image suffix first, then splitting at the first
 * colon into a shape name and an optional number.
 */
#include "engine/render/Sprite.h"

#include <cmath>

#include "engine/format/Number.h"

namespace eng {

std::optional<Sprite> Sprite::Parse(std::string_view text) {
    auto endsWith = [&](std::string_view s) {
        // Strictly longer, so a bare ".png" is no texture key.
        return text.size() > s.size() && text.substr(text.size() - s.size()) == s;
    };
    if (endsWith(".png") || endsWith(".jpg") || endsWith(".jpeg") || endsWith(".bmp"))
        return Texture(std::string(text));
    std::string_view name = text, arg;
    if (size_t colon = text.find(':'); colon != std::string_view::npos) {
        name = text.substr(0, colon);
        arg = text.substr(colon + 1);
    }
    float param = 0;
    if (!arg.empty()) {
        std::optional<float> read = ReadFloat(arg);
        if (!read || !std::isfinite(*read) || *read < 0) return std::nullopt;
        param = *read;
    }
    struct Named { std::string_view name; Shape shape; bool takesParam; };
    static constexpr Named shapes[] = {
        {"rect", Shape::Rect, false},        {"disc", Shape::Disc, false},
        {"ring", Shape::Ring, true},         {"roundrect", Shape::RoundedRect, true},
        {"capsule", Shape::Capsule, false},  {"glow", Shape::Glow, false},
    };
    for (const Named& n : shapes)
        if (n.name == name) {
            // "disc:3" is refused, but "disc:" passes because its argument is empty.
            if (!arg.empty() && !n.takesParam) return std::nullopt;
            // Only a missing argument gives 0.2: "ring:0" keeps 0 and "ring:3" is cut to 1, while
            // a roundrect radius has no upper limit here.
            if (n.shape == Shape::Ring && arg.empty()) param = 0.2f;
            return Of(n.shape, n.shape == Shape::Ring ? std::fmin(param, 1.f) : param);
        }
    return std::nullopt;
}

}  // namespace eng
