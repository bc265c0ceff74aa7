/*
 * Gives access to the parts of one loaded asset. Most accessors return an empty result when the
 * handle is empty or the asset is of another kind, while Instantiate throws.
 */
#include "engine/assets/AssetHandle.h"

#include <stdexcept>

#include "engine/scene/AssetError.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/Prefab.h"
#include "engine/render/TextureAsset.h"
#include "engine/audio/AudioClip.h"

namespace eng {

namespace detail {
// Defined here, where the part types are complete: unique_ptr cannot delete a type that is only
// forward-declared, as in the header.
Asset::Asset() = default;
Asset::~Asset() = default;
}  // namespace detail

const std::string& AssetHandle::Key() const {
    // Static, so an empty handle can also return a reference that outlives the call.
    static const std::string none;
    return _asset ? _asset->key : none;
}

const Prefab* AssetHandle::GetPrefab() const { return _asset ? _asset->prefab.get() : nullptr; }

GameObject& AssetHandle::Instantiate(GameObject* parent) const {
    if (!_asset) throw std::logic_error("instantiating an empty asset handle");
    if (!_asset->prefab) throw AssetError(_asset->key, "is not a prefab");
    return _asset->prefab->Instantiate(parent);
}

// Aliasing pointers: they point at the part but keep the whole asset alive.
std::shared_ptr<const AudioClip> AssetHandle::Clip() const {
    if (!_asset || !_asset->clip) return nullptr;
    return std::shared_ptr<const AudioClip>(_asset, _asset->clip.get());
}

std::shared_ptr<const TextureAsset> AssetHandle::Texture() const {
    if (!_asset || !_asset->texture) return nullptr;
    return std::shared_ptr<const TextureAsset>(_asset, _asset->texture.get());
}

std::shared_ptr<const FontAsset> AssetHandle::Font() const {
    if (!_asset || !_asset->font) return nullptr;
    return std::shared_ptr<const FontAsset>(_asset, _asset->font.get());
}

// The view borrows the asset's own string and, unlike the aliasing pointers, keeps nothing alive.
std::string_view AssetHandle::Text() const { return _asset ? std::string_view(_asset->text) : std::string_view(); }

void AssetHandle::DiscardRoot(GameObject& root, std::string_view component) const {
    GameObject::Destroy(root);
    throw AssetError(Key(), "the root object has no " + std::string(component) + " component");
}

}  // namespace eng
