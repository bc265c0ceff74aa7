/*
 * Wraps a Transform's properties in getter and setter lambdas and hands them to To, ToVec3 or
 * Punch, which start the tween at once. The lambdas hold a plain pointer, so the Transform must
 * live as long as its game object. The guard taken from that object is checked before each step,
 * and once it reports the object gone the tween finishes without calling them.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace eng::Tweens {

namespace {
Guard TargetOf(Transform& t) { return t.gameObject().GetGuard(); }
}  // namespace

Tween DoLocalMove(Transform& transform, Vec3 to, float seconds) {
    Transform* t = &transform;
    return ToVec3(
        TargetOf(transform), [t] { return t->LocalPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, to,
        seconds);
}

Tween DoLocalMoveX(Transform& transform, float to, float seconds) {
    Transform* t = &transform;
    return To(
        TargetOf(transform), [t] { return t->LocalPosition().x; },
        [t](float x) {
            // Reads the whole position again at each step, so that y and z keep what other code or
            // tweens have set meanwhile.
            Vec3 p = t->LocalPosition();
            p.x = x;
            t->SetLocalPosition(p);
        },
        to, seconds);
}

Tween DoMove(Transform& transform, Vec3 worldTo, float seconds) {
    Transform* t = &transform;
    return ToVec3(
        TargetOf(transform), [t] { return t->Position(); }, [t](Vec3 v) { t->SetPosition(v); }, worldTo, seconds);
}

Tween DoScale(Transform& transform, Vec3 to, float seconds) {
    Transform* t = &transform;
    return ToVec3(
        TargetOf(transform), [t] { return t->LocalScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, to, seconds);
}

Tween DoScale(Transform& transform, float to, float seconds) { return DoScale(transform, Vec3{to, to, to}, seconds); }

// No shortest way is sought: from 350 to 10 degrees the angle runs back through 340 degrees
// instead of forward through 20.
Tween DoLocalRotate(Transform& transform, Vec3 eulerTo, float seconds) {
    Transform* t = &transform;
    return ToVec3(
        TargetOf(transform), [t] { return t->LocalEulerAngles(); }, [t](Vec3 v) { t->SetLocalEulerAngles(v); },
        eulerTo, seconds);
}

// The number of swings is vibrato times seconds, cut to a whole number and at least 2. With
// vibrato 10, 0.5 s and elasticity 1 there are 5, reaching 1, -0.8, 0.6, -0.4 and 0 times the
// punch, added to the starting scale.
Tween DoPunchScale(Transform& transform, Vec3 punch, float seconds, int vibrato, float elasticity) {
    Transform* t = &transform;
    return Punch(
        TargetOf(transform), [t] { return t->LocalScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, punch, seconds,
        vibrato, elasticity);
}

// Elasticity is clamped to 0..1 and scales the backward swings; at 0 they stop at the starting
// angles instead of passing them.
Tween DoPunchRotation(Transform& transform, Vec3 punch, float seconds, int vibrato, float elasticity) {
    Transform* t = &transform;
    return Punch(
        TargetOf(transform), [t] { return t->LocalEulerAngles(); }, [t](Vec3 v) { t->SetLocalEulerAngles(v); },
        punch, seconds, vibrato, elasticity);
}

// Each step writes the starting position plus an offset, so moves made by other code during the
// punch are overwritten.
Tween DoPunchPosition(Transform& transform, Vec3 punch, float seconds, int vibrato, float elasticity) {
    Transform* t = &transform;
    return Punch(
        TargetOf(transform), [t] { return t->LocalPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, punch,
        seconds, vibrato, elasticity);
}

}  // namespace eng::Tweens
