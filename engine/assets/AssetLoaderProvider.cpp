/*
 * Registers the component types at once and binds the factory that builds the loader.
 */
#include "engine/assets/AssetLoaderProvider.h"

#include "engine/assets/AssetLoader.h"
#include "engine/assets/EngineComponents.h"

namespace eng {

void AssetLoaderProvider::Register(ServiceRegistry& registry) {
    RegisterEngineComponents();
    // The root is copied into the factory, which therefore does not need this provider later.
    registry.BindSingleton<AssetLoader, AssetLoader>(
        [root = _root](ServiceRegistry&) {
            return root.empty() ? std::make_unique<AssetLoader>() : std::make_unique<AssetLoader>(root);
        },
        "AssetLoader");
}

}  // namespace eng
