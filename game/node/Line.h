#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class SpriteRenderer;
}

namespace game {

// One connection line: its art lies along the local x axis, centred on the object.
class Line : public eng::Component {
public:
    void Show(eng::Color color);
    // Reads the reference "line" of the line asset.
    void Deserialize(const eng::PrefabReader& reader) override;

private:
    eng::SpriteRenderer* _line = nullptr;
};

}  // namespace game
