/*
 * Instances are created from one asset under a named root object, and a returned effect is stopped
 * and emptied so that no old particles show on its next use.
 */
#include "controller/EffectPool.h"

#include "engine/scene/GameObject.h"

namespace game {

EffectPool::~EffectPool() { Dispose(); }

void EffectPool::Init(eng::AssetHandle asset) {
    _asset = std::move(asset);
    // A second Init replaces the asset but keeps a root that is still alive.
    if (Root()) return;
    _parent = &eng::GameObject::Create(_rootName);
    _parentAlive = _parent->GetGuard();
}

void EffectPool::Dispose() {
    DisposePool();
    _asset.Release();
    if (eng::GameObject* root = Root()) eng::GameObject::Destroy(*root);
    _parent = nullptr;
    _parentAlive = {};
}

eng::ParticleSystem& EffectPool::CreateInstance() {
    eng::GameObject& object = _asset.Instantiate(Root());
    if (auto* effect = object.GetComponent<eng::ParticleSystem>()) return *effect;
    return object.AddComponent<eng::ParticleSystem>();
}

void EffectPool::OnBeforeReturn(eng::ParticleSystem& effect) {
    effect.Stop(true);
    effect.Clear(true);
    ObjectPool::OnBeforeReturn(effect);
}

}  // namespace game
