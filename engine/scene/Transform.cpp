/*
 * A change stamps the transform and its subtree with a fresh number from one shared clock. Reads
 * compare that stamp with the one their cached matrix was built from and recompose on a mismatch,
 * climbing through the parents, which refresh their own caches on the way.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"

namespace eng {

namespace {
uint64_t g_transformClock = 1;
uint64_t g_positions = 1;
}  // namespace

uint64_t Transform::PositionsVersion() { return g_positions; }

Transform* Transform::Parent() const {
    GameObject* p = _owner->Parent();
    return p ? &p->transform() : nullptr;
}

void Transform::Touch() {
    // The clock is raised first, so the first stamp is 2 and cannot equal the initial version 1.
    const uint64_t stamp = ++g_transformClock;
    auto stampAll = [stamp](auto& self, Transform& t) -> void {
        t._version = stamp;
        for (const auto& child : t._owner->Children()) self(self, child->transform());
    };
    stampAll(stampAll, *this);
}

void Transform::SetLocalPosition(Vec3 p) {
    if (p == _localPosition) return;
    _localPosition = p;
    ++g_positions;
    Touch();
}

void Transform::SetLocalEulerAngles(Vec3 degrees) {
    if (degrees == _localEuler) return;
    _localEuler = degrees;
    Touch();
}

void Transform::SetLocalScale(Vec3 s) {
    if (s == _localScale) return;
    _localScale = s;
    Touch();
}

const Affine& Transform::LocalToWorld() const {
    const uint64_t v = Version();
    // _worldVersion starts at 0 and _version at 1, so the first call composes.
    if (v != _worldVersion) {
        Affine local = Affine::TRS(_localPosition, _localEuler, _localScale);
        const Transform* p = Parent();
        _world = p ? p->LocalToWorld() * local : local;
        _worldVersion = v;
    }
    return _world;
}

Vec3 Transform::Position() const { return LocalToWorld().t; }

void Transform::SetPosition(Vec3 world) {
    const Transform* p = Parent();
    // A local position is measured in the parent's space, so the world point goes through the
    // parent's inverse.
    SetLocalPosition(p ? p->LocalToWorld().Inverse().Point(world) : world);
}

Vec3 Transform::LossyScale() const {
    Vec3 s = _localScale;
    for (const Transform* p = Parent(); p; p = p->Parent()) s = s.Scale(p->_localScale);
    return s;
}

Vec3 Transform::TransformPoint(Vec3 local) const { return LocalToWorld().Point(local); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const { return LocalToWorld().Inverse().Point(world); }

}  // namespace eng
