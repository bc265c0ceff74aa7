#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "controller/IAudio.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/assets/AssetHandle.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Lifetime.h"
#include "engine/pool/ObjectPool.h"

namespace eng {
class AssetLoader;
class AudioListener;
class AudioSource;
}  // namespace eng

namespace game {

class IGlobal;

// Plays the game's sounds from a pool of audio sources placed under the main camera's listener.
// Clips are loaded once and cached; the stored mute setting is read on every request.
class AudioController : public IAudio, public eng::IDisposable, private eng::ObjectPool<eng::AudioSource> {
public:
    static constexpr const char* SourceAsset = "Assets/Asset/Prefab/Game/AudioSource.prefab";

    AudioController(eng::AssetLoader& vfs, IGlobal& global);
    ~AudioController() override;

    eng::Task<> PreLoad(int preloadCount, int threshold) override;
    void PlayConnect(int count) override;
    void PlayMerge(int count) override;
    void PlayGameEntry() override;
    void PlayLevelBar() override;
    void PlayPopUp() override;
    void PlayPopClose() override;
    void PlayUIClick() override;
    void PlayPPFly() override;
    void SetMute(bool mute) override;
    void Dispose() override;

    // The asset key of a clip name.
    static std::string ClipPath(const std::string& name);
    // Sources playing right now, and whether one plays `name`.
    size_t PlayingCount() const { return _playing.size(); }
    bool IsPlaying(const std::string& name) const;
    size_t PooledSources() const { return PooledCount(); }
    bool IsCached(const std::string& name) const { return _audioAssets.count(name) > 0; }

private:
    eng::AudioSource& CreateInstance() override;
    void OnBeforeReturn(eng::AudioSource& source) override;

    eng::Task<> PostLoad();
    eng::Task<> LoadClip(std::string name);
    eng::AudioSource& AttachClip2Source(const std::string& name);
    void SimplePlay(const std::string& name);
    eng::Task<> SimplePlayRoutine(std::string name);
    void Play(const std::string& name);
    eng::Task<> GameEntry();
    // False when a mute (or the end of the scene) took the source back while its one-shot waited.
    bool Release(eng::AudioSource& source, uint64_t serial);
    bool Alive(eng::AudioSource* source) const;
    void ReturnAll();

    eng::AssetLoader* _vfs;
    eng::AssetHandle _asset;
    IGlobal* _global;
    eng::AudioListener* _audioListener = nullptr;
    std::unordered_map<std::string, eng::AssetHandle> _audioAssets;
    eng::PoolMap<std::string, eng::AudioSource*> _activeSource;
    // Every source out of the pool, with the serial of the play that rented it: a mute may return
    // a source and the pool may rent it again before the old one-shot's wait ends.
    struct Rented {
        uint64_t serial;
        eng::Guard alive;
    };
    eng::PoolMap<eng::AudioSource*, Rented> _playing;
    uint64_t _serial = 0;
    eng::Lifetime _life;
};

}  // namespace game
