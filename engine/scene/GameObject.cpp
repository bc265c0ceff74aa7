#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

namespace eng {

namespace {
int g_nextId = 1;
uint64_t g_structure = 1;
// Roots of destroyed subtrees, freed by FreeDestroyed at the end of the frame.
std::vector<GameObject*> g_destroyed;

std::string_view FirstSegment(std::string_view path, std::string_view& rest) {
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        rest = {};
        return path;
    }
    rest = path.substr(slash + 1);
    return path.substr(0, slash);
}
}  // namespace

GameObject::GameObject(std::string name, int id) : _name(std::move(name)), _id(id), _transform(*this) {}

GameObject::~GameObject() {
    // Objects freed without Destroy (a scene torn down at application end) still get their
    // OnDisable/OnDestroy, so components can let go of what they registered.
    if (!_destroyed) EndLife();
}

uint64_t GameObject::StructureVersion() { return g_structure; }

GameObject& GameObject::Create(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> object(new GameObject(std::move(name), g_nextId++));
    GameObject& ref = *object;
    if (parent) {
        ref._parent = parent;
        ref._layer = parent->_layer;
        parent->_children.push_back(std::move(object));
    } else {
        Scene& scene = SceneManager::ActiveScene();
        ref._scene = &scene;
        scene._roots.push_back(std::move(object));
    }
    ++g_structure;
    return ref;
}

void GameObject::Destroy(GameObject& object) {
    if (object._destroyed) return;
    object.EndLife();
    g_destroyed.push_back(&object);
    ++g_structure;
}

// OnDisable for the whole subtree first (while it still looks alive), then OnDestroy, then the
// guards die.
void GameObject::EndLife() {
    std::vector<GameObject*> subtree;
    auto collect = [&](auto& self, GameObject& o) -> void {
        subtree.push_back(&o);
        for (size_t i = 0; i < o._children.size(); ++i)
            if (!o._children[i]->_destroyed) self(self, *o._children[i]);
    };
    collect(collect, *this);
    for (GameObject* o : subtree)
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component& c = *o->_components[i];
            if (c._enabledNotified) {
                c._enabledNotified = false;
                c.OnDisable();
            }
        }
    for (GameObject* o : subtree) o->_destroyed = true;
    ++g_structure;  // OnDestroy below already sees the subtree inactive
    for (GameObject* o : subtree)
        for (size_t i = 0; i < o->_components.size(); ++i)
            if (o->_awoken[i]) o->_components[i]->OnDestroy();
    for (GameObject* o : subtree) {
        for (auto& c : o->_components) c->_lifetime.End();
        o->_lifetime.End();
    }
}

void GameObject::FreeDestroyed() {
    if (g_destroyed.empty()) return;
    // A subtree inside another destroyed subtree goes with its ancestor; decide that before
    // anything is freed, while every pointer is still valid.
    std::vector<GameObject*> roots;
    roots.swap(g_destroyed);
    std::vector<GameObject*> free;
    for (GameObject* o : roots) {
        bool inside = false;
        for (GameObject* p = o->_parent; p && !inside; p = p->_parent) inside = p->_destroyed;
        if (!inside) free.push_back(o);
    }
    for (GameObject* o : free) {
        std::unique_ptr<GameObject> owned = o->Detach();
        owned.reset();
    }
    ++g_structure;
}

std::vector<std::unique_ptr<GameObject>>& GameObject::Siblings() {
    return _parent ? _parent->_children : _scene->_roots;
}

std::unique_ptr<GameObject> GameObject::Detach() {
    auto& list = Siblings();
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    _parent = nullptr;
    _scene = nullptr;
    return owned;
}

// Asked for every drawing and every selectable on every frame, while activity rarely changes:
// every change of activity, parent or life moves the structure version, which ends the answer kept.
bool GameObject::ActiveInHierarchy() const {
    if (_activeAt != g_structure) {
        _active = _activeSelf && !_destroyed && (!_parent || _parent->ActiveInHierarchy());
        _activeAt = g_structure;
    }
    return _active;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active || _destroyed) return;
    const bool was = ActiveInHierarchy();
    _activeSelf = active;
    ++g_structure;
    NotifyActive(was);
}

void GameObject::SetLayer(int layer) { _layer = std::clamp(layer, 0, 31); }

void GameObject::NotifyActive(bool wasActive) {
    if (ActiveInHierarchy() != wasActive) PropagateActive();
}

// Brings every component of the subtree in line with its object's activity. Each component keeps
// which notification it got last, so a callback that toggles activity again cannot double-notify.
void GameObject::PropagateActive() {
    for (size_t i = 0; i < _components.size(); ++i) SyncComponent(*_components[i]);
    for (size_t i = 0; i < _children.size(); ++i) {
        GameObject& child = *_children[i];
        if (child._activeSelf && !child._destroyed) child.PropagateActive();
    }
}

void GameObject::SyncComponent(Component& c) {
    ++g_structure;
    size_t index = 0;
    while (index < _components.size() && _components[index].get() != &c) ++index;
    if (index == _components.size() || !_awoken[index]) return;
    const bool should = c._enabled && ActiveInHierarchy();
    if (should == c._enabledNotified) return;
    c._enabledNotified = should;
    if (should)
        c.OnEnable();
    else
        c.OnDisable();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->_owner = this;
    _components.push_back(std::move(component));
    _awoken.push_back(true);
    ++g_structure;
    raw->Awake();
    SyncComponent(*raw);
}

void GameObject::AttachWithoutAwake(std::unique_ptr<Component> component) {
    component->_owner = this;
    _components.push_back(std::move(component));
    _awoken.push_back(false);
    ++g_structure;
}

void GameObject::AwakeAll() {
    AwakePass(true);
    AwakePass(false);
}

// First pass: Awake every component still asleep; second pass: OnEnable where due. Splitting them
// lets every Awake see the whole subtree set up before any OnEnable runs.
void GameObject::AwakePass(bool awake) {
    for (size_t i = 0; i < _components.size(); ++i) {
        if (awake && !_awoken[i]) {
            _awoken[i] = true;
            _components[i]->Awake();
        } else if (!awake) {
            SyncComponent(*_components[i]);
        }
    }
    for (size_t i = 0; i < _children.size(); ++i)
        if (!_children[i]->_destroyed) _children[i]->AwakePass(awake);
}

void GameObject::SetParent(GameObject* parent) {
    if (_destroyed || parent == _parent) return;
    for (GameObject* p = parent; p; p = p->_parent)
        if (p == this) {
            log::Error("SetParent: \"" + _name + "\" cannot go under its own descendant");
            return;
        }
    const bool was = ActiveInHierarchy();
    std::unique_ptr<GameObject> owned = Detach();
    if (parent) {
        _parent = parent;
        parent->_children.push_back(std::move(owned));
    } else {
        Scene& scene = SceneManager::ActiveScene();
        _scene = &scene;
        scene._roots.push_back(std::move(owned));
    }
    _transform.Touch();
    ++g_structure;
    NotifyActive(was);
}

void GameObject::DontDestroyOnLoad() {
    GameObject* root = this;
    while (root->_parent) root = root->_parent;
    Scene& survivors = SceneManager::Survivors();
    if (root->_scene == &survivors || root->_destroyed) return;
    std::unique_ptr<GameObject> owned = root->Detach();
    root->_scene = &survivors;
    survivors._roots.push_back(std::move(owned));
    ++g_structure;
}

GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        std::string_view rest;
        std::string_view name = FirstSegment(path, rest);
        const GameObject* next = nullptr;
        for (auto& c : at->_children)
            if (!c->_destroyed && c->_name == name) {
                next = c.get();
                break;
            }
        at = next;
        path = rest;
    }
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

GameObject* GameObject::FindDeep(std::string_view name) {
    if (_destroyed) return nullptr;
    if (_name == name) return this;
    for (auto& c : _children)
        if (GameObject* found = c->FindDeep(name)) return found;
    return nullptr;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    Scene* scenes[] = {&SceneManager::ActiveScene(), &SceneManager::Survivors()};
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view rest;
        std::string_view first = FirstSegment(nameOrPath, rest);
        for (Scene* s : scenes)
            for (auto& r : s->_roots)
                if (!r->_destroyed && r->_name == first)
                    if (GameObject* found = rest.empty() ? r.get() : r->FindChild(rest)) return found;
        return nullptr;
    }
    for (Scene* s : scenes)
        for (auto& r : s->_roots)
            if (GameObject* found = r->FindDeep(nameOrPath)) return found;
    return nullptr;
}

}  // namespace eng
