#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class AudioClip;
class FontAsset;
class GameObject;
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
    std::shared_ptr<const AudioClip> Clip() const;
    std::shared_ptr<const TextureAsset> Texture() const;
    std::shared_ptr<const FontAsset> Font() const;
    // Bytes of a file of no known kind (JSON, text); empty otherwise.
    std::string_view Text() const;

    // References to the asset alive right now, this one included (0 when empty).
    long UseCount() const { return _asset.use_count(); }
    void Release() { _asset.reset(); }

private:
    friend class AssetLoader;
    std::shared_ptr<const detail::Asset> _asset;
};

}  // namespace eng
