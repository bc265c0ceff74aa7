#pragma once
#include <filesystem>
#include <string>

#include "engine/app/ServiceRegistry.h"

namespace eng {

// Puts the asset loader in the registry (as `AssetLoader`, built on first request) and registers
// the engine's component types, so prefabs can be loaded by every service that comes after.
class AssetLoaderProvider : public ServiceProvider {
public:
    AssetLoaderProvider() = default;
    // Reads from `root` instead of the packaged-assets folder.
    explicit AssetLoaderProvider(std::filesystem::path root) : _root(std::move(root)) {}

    std::string Name() const override { return "AssetLoader"; }
    void Register(ServiceRegistry& registry) override;

private:
    std::filesystem::path _root;
};

}  // namespace eng
