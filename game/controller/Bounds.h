#pragma once
#include "engine/core/Math.h"

namespace game {

// An axis-aligned box by centre and size, as the board view is handed to the camera and the screen
// fitting.
struct Bounds {
    eng::Vec3 center;
    eng::Vec3 size;
};

}  // namespace game
