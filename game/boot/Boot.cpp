/*
 * Starts the service registry, then loads the game scene, as one chain of coroutines set off from
 * Awake. StartUp must finish first, because the game scene looks the registry up through
 * ServiceRegistry::Main. The object owns the registry and closes it in OnDestroy.
 */
#include "boot/Boot.h"

#include <cstdio>
#include <string>

#include "engine/assets/AssetLoaderProvider.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "plugins/persist/WriteableProvider.h"

namespace game {

void Boot::Awake() {
    // Without this, loading scene 1 would destroy this object and close the registry in use.
    gameObject().DontDestroyOnLoad();
    Run().Forget();
}

eng::Task<> Boot::Run() {
    co_await StartUp();
    co_await LoadScene();
}

eng::Task<> Boot::StartUp() {
    auto core = std::make_unique<eng::ServiceRegistry>();
    core->MakeMain();
    core->AddProvider(std::make_unique<eng::AssetLoaderProvider>());
    core->AddProvider(std::make_unique<WriteableProvider>());
    core->OnStartFailure([](const std::string& name, std::exception_ptr error) {
        eng::log::Error(name + " --> " + eng::ServiceRegistry::ErrorText(error));
    });
    // Stored before the wait, so OnDestroy can close a registry that is still starting.
    _core = std::move(core);
    co_await _core->RunAsync();
}

eng::Task<> Boot::LoadScene() {
    // Named, not a temporary inside the co_await: g++ 12 destroys such a lambda temporary twice,
    // which releases the guard's count twice and corrupts the heap.
    std::function<void(float)> report = [guard = GetGuard(), this](float progress) {
        // Progress that arrives after this object is gone is dropped.
        if (guard) Report(progress);
    };
    co_await eng::SceneManager::LoadSceneAsync(1, std::move(report));
}

void Boot::Report(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    eng::log::Info(std::string("SceneLoad ") + text);
}

void Boot::OnDestroy() {
    if (!_core) return;
    _core->Close();
}

}  // namespace game
