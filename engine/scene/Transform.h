#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Affine.h"

namespace eng {

class GameObject;

// Local position, Euler rotation in degrees (applied Z, then X, then Y, as Unity does) and scale.
// World values are composed through the parents on demand and cached until something changes.
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}

    GameObject& gameObject() const { return *_owner; }
    Transform* Parent() const;

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p);
    Vec3 LocalEulerAngles() const { return _localEuler; }
    void SetLocalEulerAngles(Vec3 degrees);
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;              // world position
    void SetPosition(Vec3 world);       // sets the local position that gives this world position
    Vec3 LossyScale() const;            // product of the scales up the chain
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Changes whenever this transform or any parent changes; lets renderers skip unchanged work.
    uint64_t Version() const { return _version; }
    // Changes whenever any transform's local position changes (UI layout follows moved rectangles).
    static uint64_t PositionsVersion();
    // Local-to-world matrix, recomposed only after a change up the chain.
    const Affine& LocalToWorld() const;

private:
    friend class GameObject;
    // Stamps this transform and everything below it: asked far more often than changed, so a
    // change pays for the subtree rather than every question for the chain above.
    void Touch();
    GameObject* _owner;
    Vec3 _localPosition{};
    Vec3 _localEuler{};
    Vec3 _localScale{1, 1, 1};
    uint64_t _version = 1;
    mutable Affine _world;
    mutable uint64_t _worldVersion = 0;
};

}  // namespace eng
