#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Camera;
}

namespace game {

// The base of the screen views. A view sits on the root of its asset, beside the screen's canvas,
// and decides itself where the theme's two colours go.
class BaseUI : public eng::Component {
public:
    // The theme's foreground colour.
    virtual void SetPositive(const eng::Color& color) = 0;
    // The theme's background colour.
    virtual void SetNegative(const eng::Color& color) = 0;

    // The screen's canvas draws through `camera` in the sorting layer "UI"; the order of the
    // screens inside that layer is each asset's own.
    void SetCamera(eng::Camera* camera);
};

}  // namespace game
