#pragma once
#include "engine/tween/Tween.h"

namespace eng {

class Transform;

// Shortcuts on a Transform; each tween is guarded by the transform's game object. Rotations tween
// the Euler angles (degrees) component by component.
namespace Tweens {

Tween DoLocalMove(Transform& transform, Vec3 to, float seconds);
Tween DoLocalMoveX(Transform& transform, float to, float seconds);
Tween DoMove(Transform& transform, Vec3 worldTo, float seconds);
Tween DoScale(Transform& transform, Vec3 to, float seconds);
Tween DoScale(Transform& transform, float to, float seconds);
Tween DoLocalRotate(Transform& transform, Vec3 eulerTo, float seconds);
Tween DoPunchScale(Transform& transform, Vec3 punch, float seconds, int vibrato = 10, float elasticity = 1);
Tween DoPunchRotation(Transform& transform, Vec3 punch, float seconds, int vibrato = 10, float elasticity = 1);
// Punches the local position.
Tween DoPunchPosition(Transform& transform, Vec3 punch, float seconds, int vibrato = 10, float elasticity = 1);

}  // namespace Tweens

}  // namespace eng
