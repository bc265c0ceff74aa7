#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/GameObject.h"

namespace eng {

class AudioClip;
class FontAsset;
class Prefab;
class TextureAsset;

namespace detail {
// One loaded file; which member is set depends on its extension.
struct Asset {
    std::string key;
    std::filesystem::path file;
    std::unique_ptr<Prefab> prefab;
    std::unique_ptr<AudioClip> clip;
    std::unique_ptr<TextureAsset> texture;
    std::unique_ptr<FontAsset> font;
    std::string text;  // any other file, as bytes
    Asset();
    ~Asset();
};
}  // namespace detail

// A counted reference to a loaded asset. Copies are further references; Release() (or the
// destructor) drops this one, and the asset is freed when the last reference goes. A clip or
// texture taken from a handle is itself a reference, so it stays valid while it is used.
class AssetHandle {
public:
    AssetHandle() = default;
    explicit AssetHandle(std::shared_ptr<const detail::Asset> asset) : _asset(std::move(asset)) {}

    bool Valid() const { return bool(_asset); }
    explicit operator bool() const { return Valid(); }
    // The key the file was found under ("Assets/Asset/Audio/game_connect1.ogg"); empty when invalid.
    const std::string& Key() const;

    const Prefab* GetPrefab() const;
    // Instantiates the prefab under `parent` (see Prefab::Instantiate). Throws AssetError when the
    // asset is not a prefab, std::logic_error on an empty handle.
    GameObject& Instantiate(GameObject* parent = nullptr) const;
    // Instantiates the prefab and returns its root's `T`. A root without one is destroyed again and
    // reported as an AssetError: "the root object has no <component> component".
    template <class T>
    T& InstantiateRoot(GameObject* parent, std::string_view component) const {
        GameObject& root = Instantiate(parent);
        if (T* found = root.GetComponent<T>()) return *found;
        DiscardRoot(root, component);
    }
    std::shared_ptr<const AudioClip> Clip() const;
    std::shared_ptr<const TextureAsset> Texture() const;
    std::shared_ptr<const FontAsset> Font() const;
    // Bytes of a file of no known kind (JSON, text); empty otherwise.
    std::string_view Text() const;

    // References to the asset alive right now, this one included (0 when empty).
    void Release() { _asset.reset(); }

private:
    friend class AssetLoader;
    [[noreturn]] void DiscardRoot(GameObject& root, std::string_view component) const;
    std::shared_ptr<const detail::Asset> _asset;
};

}  // namespace eng
