#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace eng {

class Scene;

// A named node of the scene tree. Parents own their children; a scene owns its root objects.
// Destroy() ends the object's life at once (its Guard dies, tweens and guarded tasks on it stop,
// OnDisable/OnDestroy run) and frees the memory at the end of the frame.
class GameObject {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Creates an object under `parent`, or as a root of the active scene when parent is null.
    static GameObject& Create(std::string name, GameObject* parent = nullptr);
    static void Destroy(GameObject& object);
    // Search of the active scene and the surviving objects: by name (depth first) or by a path
    // "A/B/C" from a root. Inactive objects are found too; destroyed ones are not.
    static GameObject* Find(std::string_view nameOrPath);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int InstanceID() const { return _id; }
    bool ActiveSelf() const { return _activeSelf; }
    // Active itself, and every ancestor too; kept until the next change of structure or activity.
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool Destroyed() const { return _destroyed; }
    Guard GetGuard() const { return _lifetime.GetGuard(); }

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    GameObject* Parent() const { return _parent; }
    // Moves this object under `parent` (null: a root of the active scene), keeping local values.
    void SetParent(GameObject* parent);
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
    // Child by name, or by a relative path "Toggle/Ball"; only direct names at each step.
    GameObject* FindChild(std::string_view path) const;
    // First object named `name` in this subtree, depth first (this object included).
    GameObject* FindDeep(std::string_view name);

    // Keeps this root object alive when scenes change (called on a child, its root survives).
    void DontDestroyOnLoad();

    // Object layer 0..31, as cameras' culling masks see it; a new object takes its parent's layer.
    static constexpr int UiLayer = 5;
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : _children) {
            if (!includeInactive && !child->_activeSelf) continue;
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : _children)
            if (includeInactive || child->_activeSelf) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Lets a prefab loader add components before running Awake on all of them.
    void AttachWithoutAwake(std::unique_ptr<Component> component);
    void AwakeAll();  // Awake (and OnEnable when active) for components not yet awoken, in this subtree

    // Monotonic change counter of this subtree's structure and activity (renderers cache on it).
    static uint64_t StructureVersion();

private:
    friend class Scene;
    friend class SceneManager;
    friend class Component;
    GameObject(std::string name, int id);
    void Attach(std::unique_ptr<Component> component);
    void NotifyActive(bool wasActive);
    void PropagateActive();
    void SyncComponent(Component& component);
    void EndLife();
    std::vector<std::unique_ptr<GameObject>>& Siblings();
    std::unique_ptr<GameObject> Detach();
    void AwakePass(bool awake);
    static void FreeDestroyed();

    std::string _name;
    int _id;
    bool _activeSelf = true;
    bool _destroyed = false;
    int _layer = 0;
    GameObject* _parent = nullptr;
    Scene* _scene = nullptr;
    Transform _transform;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<bool> _awoken;
    Lifetime _lifetime;
    // ActiveInHierarchy as of structure version _activeAt (0: never worked out).
    mutable uint64_t _activeAt = 0;
    mutable bool _active = false;
};

}  // namespace eng
