#pragma once
#include <string>

#include "engine/app/ServiceRegistry.h"
#include "engine/scene/AssetError.h"
#include "engine/assets/AssetLoader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/task/Task.h"
#include "ui/UIComponentTypes.h"

namespace game {

// The base of the screen controllers: the asset loader, the handle of the loaded view asset and
// the view component `T` on its instance. A view is loaded once and then only shown and hidden.
template <class T>
class UIController : public eng::IDisposable {
public:
    // Releases the asset, destroys the view's object and drops the loader. Controllers first
    // remove their own handlers, then call this.
    void Dispose() override {
        if (Asset) Asset.Release();
        if (T* view = UI.get()) eng::GameObject::Destroy(view->gameObject());
        UI = nullptr;
        Vfs = nullptr;
    }

    T* View() const { return UI.get(); }

protected:
    explicit UIController(eng::AssetLoader& vfs) : Vfs(&vfs) { RegisterUIComponentTypes(); }

    // The first two steps of every screen's load: the asset by `key`, then the view on a fresh
    // instance of it (a root of the scene, named after the asset).
    eng::Task<> LoadView(std::string key) {
        Asset = co_await Vfs->LoadAsync(key);
        UI = &Asset.InstantiateRoot<T>(nullptr, "view");
    }

    // A view's object shown or hidden; nothing before the view has loaded.
    void SetActive(bool active) {
        if (T* view = UI.get()) view->gameObject().SetActive(active);
    }

    eng::AssetLoader* Vfs;
    eng::AssetHandle Asset;
    eng::Ref<T> UI;
};

}  // namespace game
