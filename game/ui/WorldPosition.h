#pragma once
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace game {

// The world position of a screen element as it is laid out now, also before the frame's layout
// step has reached an element that was just made or moved.
inline eng::Vec3 WorldPosition(eng::GameObject& object) {
    if (auto* rect = object.GetComponent<eng::RectTransform>()) rect->ScreenRect();
    return object.transform().Position();
}

}  // namespace game
