#include "engine/scene/Scene.h"

#include "engine/scene/GameObject.h"

namespace eng {

Scene::Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}

Scene::~Scene() {
    // Last roots first, so that objects made later (which may refer to earlier ones) go first.
    while (!_roots.empty()) {
        std::unique_ptr<GameObject> root = std::move(_roots.back());
        _roots.pop_back();
        root.reset();
    }
}

GameObject* Scene::Root(std::string_view name) const {
    for (auto& r : _roots)
        if (!r->Destroyed() && r->Name() == name) return r.get();
    return nullptr;
}

}  // namespace eng
