#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/app/ServiceRegistry.h"
#include "engine/assets/AssetHandle.h"
#include "engine/core/Lifetime.h"
#include "engine/task/Task.h"

namespace eng {

// Loads packaged assets by key: a path under the assets folder, "Assets/Asset/Prefab/Game/Node.prefab".
// A key without an extension finds a sound (".ogg", then ".mp3", then ".wav"), so
// "Assets/Asset/Audio/game_connect1" is a clip. What a file becomes depends on its extension:
// ".prefab" a Prefab, ".ogg"/".mp3"/".wav"/".flac" an AudioClip, ".png"/".jpg"/".bmp" a
// TextureAsset, ".ttf"/".otf" a FontAsset, anything else its bytes (AssetHandle::Text()).
// Assets are shared: loading a loaded key hands out another reference, and an asset is freed when
// its last reference is released. Any failure is an AssetError naming the key and the problem.
class AssetLoader : public IDisposable {
public:
    // Reads from the packaged-assets folder (Platform::AssetsDir()).
    AssetLoader();
    explicit AssetLoader(std::filesystem::path root);
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    const std::filesystem::path& Root() const { return _root; }
    void SetRoot(std::filesystem::path root) { _root = std::move(root); }

    // A key that is loaded already completes at once; a fresh load reads and decodes its file in
    // the next frame, so a burst of preloads spreads over frames the same way on every run. Loads
    // still waiting when the loader is disposed or destroyed end with TaskCancelled.
    Task<AssetHandle> LoadAsync(std::string key);
    // Loads now, on the calling frame.
    AssetHandle Load(const std::string& key);

    bool IsLoaded(std::string_view key) const;
    // References held right now (handles, and clips or textures taken from them); 0 when not loaded.
    long RefCount(std::string_view key) const;
    // At application end: loads still waiting end with TaskCancelled. Handles given out stay valid.
    void Dispose() override { _lifetime.End(); }

    // The file a key names; throws AssetError when there is none or the key leaves the folder.
    std::filesystem::path Resolve(const std::string& key) const;

private:
    AssetHandle Cached(const std::string& key) const;
    std::shared_ptr<detail::Asset> Read(const std::string& key, const std::string& resolvedKey,
                                        const std::filesystem::path& file);

    std::filesystem::path _root;
    std::unordered_map<std::string, std::weak_ptr<const detail::Asset>> _cache;
    std::vector<std::string> _parsing;  // prefabs being parsed, outermost first (finds cycles)
    Lifetime _lifetime;
};

}  // namespace eng
