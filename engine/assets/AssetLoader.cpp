/*
 * Turns asset keys into counted handles and reuses assets that are still in memory. Load tries the
 * cache, lets Resolve map the key to a file under the root, then has Read choose a parser by
 * extension; keys nested in a prefab come back into Load. The cache holds weak pointers, so it
 * never keeps an asset alive, and _parsing lists the prefabs being read so that an include cycle
 * is caught.
 */
#include "engine/assets/AssetLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/scene/AssetError.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/Prefab.h"
#include "engine/render/TextureAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Platform.h"
#include "engine/task/Scheduler.h"

namespace fs = std::filesystem;

namespace eng {

namespace {
const char* const kSoundExtensions[] = {".ogg", ".mp3", ".wav"};

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which plain char can produce for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string ReadFile(const std::string& key, const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw AssetError(key, "cannot open " + file.string() + ": " + std::strerror(errno));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw AssetError(key, "cannot read " + file.string());
    return std::move(bytes).str();
}

// Keys come from code and from prefab files; one that climbs out of the assets folder is refused.
void CheckKey(const std::string& key) {
    if (key.empty()) throw AssetError(key, "empty key");
    fs::path path(key);
    // Joining the root with an absolute path would discard the root, so such keys must stop here.
    if (path.is_absolute() || key.front() == '/') throw AssetError(key, "a key is a path inside the assets folder");
    // Compares whole path components: "a..b.png" passes, while "a/../b.png" is refused even though
    // it would stay inside the folder.
    for (auto& part : path)
        if (part == "..") throw AssetError(key, "a key cannot contain \"..\"");
}
}  // namespace

AssetLoader::AssetLoader() : AssetLoader(Platform::AssetsDir()) {}

AssetLoader::AssetLoader(fs::path root) : _root(std::move(root)) {}

fs::path AssetLoader::Resolve(const std::string& key) const {
    CheckKey(key);
    fs::path file = _root / key;
    // With an error code, a failed file check counts as not found instead of throwing a filesystem
    // error.
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
    // Extensions are tried in list order, so "Audio/click" finds click.ogg before click.mp3. A key
    // such as "click.v2" already has an extension and gets no such search.
    if (!fs::path(key).has_extension())
        for (const char* ext : kSoundExtensions) {
            fs::path sound = _root / (key + ext);
            if (fs::is_regular_file(sound, ec)) return sound;
        }
    throw AssetError(key, "file not found in " + _root.string());
}

AssetHandle AssetLoader::Cached(const std::string& key) const {
    auto it = _cache.find(key);
    if (it == _cache.end()) return {};
    // An expired entry locks to null and gives an empty handle, which Load treats as a miss.
    return AssetHandle(it->second.lock());
}

bool AssetLoader::IsLoaded(std::string_view key) const {
    auto it = _cache.find(std::string(key));
    return it != _cache.end() && !it->second.expired();
}

long AssetLoader::RefCount(std::string_view key) const {
    auto it = _cache.find(std::string(key));
    return it == _cache.end() ? 0 : it->second.use_count();
}

Task<AssetHandle> AssetLoader::LoadAsync(std::string key) {
    // An asset already in memory is returned without waiting for a frame. Load checks the cache
    // again afterwards, since the asset may have been loaded or freed during the wait.
    if (!IsLoaded(key)) co_await NextFrameIfOutOfTime(_lifetime.GetGuard());
    co_return Load(key);
}

AssetHandle AssetLoader::Load(const std::string& key) {
    if (AssetHandle hit = Cached(key)) return hit;
    fs::path file = Resolve(key);
    // Lets different spellings share one asset: "Audio/click" becomes "Audio/click.ogg", and if
    // that is cached, the short key is stored too so that the next lookup hits at once.
    std::string resolvedKey = fs::relative(file, _root).generic_string();
    if (resolvedKey != key)
        if (AssetHandle hit = Cached(resolvedKey)) {
            _cache[key] = hit._asset;
            return hit;
        }
    std::shared_ptr<const detail::Asset> asset = Read(key, resolvedKey, file);
    // Stored only after Read succeeds, so a failed load is tried afresh next time. The local
    // pointer keeps both entries from expiring before the sweep below.
    _cache[key] = asset;
    _cache[resolvedKey] = asset;
    // Entries of freed assets are dropped here rather than on release, so a release stays cheap.
    std::erase_if(_cache, [](auto& entry) { return entry.second.expired(); });
    return AssetHandle(std::move(asset));
}

std::shared_ptr<detail::Asset> AssetLoader::Read(const std::string& key, const std::string& resolvedKey,
                                                 const fs::path& file) {
    auto asset = std::make_shared<detail::Asset>();
    asset->key = resolvedKey;
    asset->file = file;
    std::string ext = Lower(file.extension().string());
    try {
        if (ext == ".prefab") {
            // A prefab still being parsed is not cached yet, so a nested request for it arrives
            // here. If a.prefab includes b.prefab and that includes a.prefab, the chain reads
            // "a.prefab -> b.prefab -> a.prefab".
            if (std::find(_parsing.begin(), _parsing.end(), resolvedKey) != _parsing.end()) {
                std::string chain;
                for (auto& k : _parsing) chain += k + " -> ";
                throw AssetError(key, "prefab includes itself: " + chain + resolvedKey);
            }
            std::string text = ReadFile(key, file);
            _parsing.push_back(resolvedKey);
            // Pops on an exception as well; a key left behind would make the next load of that
            // prefab look like a cycle.
            struct Pop {
                std::vector<std::string>& stack;
                ~Pop() { stack.pop_back(); }
            } pop{_parsing};
            asset->prefab = Prefab::Parse(key, text, [this](const std::string& nestedKey) {
                AssetHandle nested = Load(nestedKey);
                if (!nested.GetPrefab()) throw AssetError(nestedKey, "is not a prefab");
                return nested.GetPrefab()->Root();
            });
        } else if (ext == ".ogg" || ext == ".mp3" || ext == ".wav" || ext == ".flac") {
            asset->clip = AudioClip::Load(file, file.stem().string());
        } else if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp") {
            asset->texture = TextureAsset::Load(file);
        } else if (ext == ".ttf" || ext == ".otf") {
            asset->font = std::make_unique<FontAsset>(file, ReadFile(key, file));
        } else {
            asset->text = ReadFile(key, file);
        }
    } catch (const AssetError&) {
        // Passed on unchanged, so an error in a nested prefab keeps its own key instead of being
        // wrapped under the outer one.
        throw;
    } catch (const std::exception& e) {
        throw AssetError(key, e.what());
    }
    return asset;
}

}  // namespace eng
