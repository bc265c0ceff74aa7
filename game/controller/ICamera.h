#pragma once
#include "controller/Bounds.h"
#include "engine/core/Math.h"

namespace eng {
class Camera;
}

namespace game {

// The board camera and the screens' camera, and conversions from the screen to the board.
class ICamera {
public:
    virtual ~ICamera() = default;
    virtual eng::Camera* UICamera() const = 0;
    // Pixels (origin top left; z is the distance from the camera) to a board world point.
    virtual eng::Vec3 GameScreenToWorldPoint(eng::Vec3 pos) = 0;
    // A screen element's world position to a board world point.
    virtual eng::Vec3 UIScreenToWorldPoint(eng::Vec3 pos) = 0;
    // Aims and zooms the board camera at the board view.
    virtual void Init(Bounds view) = 0;
    virtual eng::Camera* GetUICamera() = 0;
};

}  // namespace game
