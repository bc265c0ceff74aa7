#pragma once
#include <string>

#include "engine/core/Lifetime.h"

namespace eng {

class GameObject;
class Transform;
class PrefabReader;

// Base of everything attached to a GameObject. Lifecycle, in order:
//   created      the constructor runs with no owner yet: touch neither gameObject() nor transform();
//   Deserialize  prefab properties, when the component comes from a prefab;
//   Awake()      once, right after the component is added, whether or not its object is active
//                (for prefabs: after every object and property of the prefab exists, so references
//                to siblings are valid; every Awake of the instance runs before its first OnEnable);
//   OnEnable()   each time the component becomes enabled and active in the hierarchy (the first time
//                right after Awake when it starts that way);
//   OnDisable()  each time it stops being so: SetEnabled(false), its object or an ancestor
//                deactivated, and before destruction;
//   OnDestroy()  once, when its object is destroyed (GameObject::Destroy, a scene load, or the end
//                of the application); its Guard dies right after, the memory goes at frame end.
// Notifications never repeat: OnEnable and OnDisable alternate strictly.
class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *_owner; }
    // False only between construction and being added to an object.
    bool Attached() const { return _owner != nullptr; }
    Transform& transform() const;
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool ActiveAndEnabled() const;
    Guard GetGuard() const { return _lifetime.GetGuard(); }

    // Reads the component's properties from a prefab (see assets/Prefab.h); before Awake.
    virtual void Deserialize(const PrefabReader&) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    Component() = default;

private:
    friend class GameObject;
    GameObject* _owner = nullptr;
    bool _enabled = true;
    bool _enabledNotified = false;  // whether OnEnable was the last notification sent
    Lifetime _lifetime;
};

}  // namespace eng
