#pragma once
#include <string>

#include "engine/assets/AssetHandle.h"
#include "engine/core/Lifetime.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/ParticleSystem.h"

namespace eng {
class GameObject;
}

namespace game {

// A pool of one particle effect, instantiated under a root object of its own.
class EffectPool : public eng::ObjectPool<eng::ParticleSystem> {
public:
    ~EffectPool() override;

    // Keeps the asset and creates the root object.
    void Init(eng::AssetHandle asset);
    // Destroys the pooled instances, releases the asset and destroys the root.
    void Dispose();

    const std::string& RootName() const { return _rootName; }
    eng::GameObject* Root() const { return _parentAlive ? _parent : nullptr; }

protected:
    explicit EffectPool(std::string rootName) : _rootName(std::move(rootName)) {}
    eng::ParticleSystem& CreateInstance() override;
    void OnBeforeReturn(eng::ParticleSystem& effect) override;

private:
    std::string _rootName;
    eng::AssetHandle _asset;
    eng::GameObject* _parent = nullptr;
    eng::Guard _parentAlive;
};

}  // namespace game
