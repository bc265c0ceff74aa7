/*
 * Each play request looks up a cached clip, rents a pooled source for it and starts it; a one-shot
 * then waits out the clip's length in a detached coroutine before handing the source back.
 * `_playing` records the rented sources with the serial of their play, while `_activeSource`
 * remembers the newest source for each clip name. A mute empties both maps at once, and the serial
 * is how a one-shot that wakes later learns that its source is no longer its own. PreLoad fetches
 * the source template and the start-up clips, then leaves the other clips to PostLoad.
 */
#include "controller/AudioController.h"

#include <algorithm>
#include <exception>

#include "engine/assets/AssetLoader.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Scheduler.h"
#include "progress/IGlobal.h"

namespace game {

namespace {
constexpr const char* AudioFolder = "Assets/Asset/Audio/";
constexpr const char* Background = "game_background";
constexpr const char* Entry = "game_entry";
constexpr const char* PPFly = "pp_fly";
constexpr int EntryMs = 2500;
constexpr int MaxConnect = 8;
// PostLoad fetches these one after another. A clip requested before its turn is loaded on the spot
// by AttachClip2Source.
constexpr const char* LaterClips[] = {
    "game_connect1", "game_connect2", "game_connect3", "game_connect4", "game_connect5", "game_connect6",
    "game_connect7", "game_connect8", "game_levelBar", "game_merge1",   "game_merge2",   "game_merge3",
    "game_merge4",   "ui_btn_click",  "ui_pop_close",  "ui_pop_up"};
// The names "game_connect{0}" and "game_merge{0}", written once so that a link sound builds no text.
const std::string& ConnectName(int n) {
    static const std::string names[] = {"game_connect1", "game_connect2", "game_connect3", "game_connect4",
                                        "game_connect5", "game_connect6", "game_connect7", "game_connect8"};
    // A count of 0 is raised to 1 and reads index 0; a count of 12 is lowered to 8 and reads index
    // 7.
    return names[std::clamp(n, 1, MaxConnect) - 1];
}
const std::string& MergeName(int n) {
    static const std::string names[] = {"game_merge1", "game_merge2", "game_merge3", "game_merge4"};
    // A count of 6 is lowered to 4 and reads index 3, so larger counts share the last merge sound.
    return names[std::clamp(n, 1, 4) - 1];
}
}  // namespace

AudioController::AudioController(eng::AssetLoader& vfs, IGlobal& global) : _vfs(&vfs), _global(&global) {
    // Without a main camera the listener stays null, and CreateInstance then makes its sources
    // without a parent.
    if (eng::Camera* camera = eng::Camera::Main()) _audioListener = camera->gameObject().GetComponent<eng::AudioListener>();
}

AudioController::~AudioController() { Dispose(); }

std::string AudioController::ClipPath(const std::string& name) {
    return std::string(AudioFolder) + name + (name == PPFly ? ".mp3" : ".ogg");
}

eng::Task<> AudioController::PreLoad(int preloadCount, int threshold) {
    eng::Guard guard = _life.GetGuard();
    // The template has to arrive before the pool is filled, because CreateInstance falls back to a
    // bare object while `_asset` is empty.
    _asset = co_await _vfs->LoadAsync(SourceAsset);
    if (!guard) co_return;
    co_await PreloadAsync(preloadCount, threshold);
    for (const char* name : {Background, Entry, PPFly}) {
        co_await LoadClip(name);
        if (!guard) co_return;
    }
    PostLoad().Forget();
}

// The name is taken by value: the coroutine still needs it after the load, when the caller's
// string may be gone.
eng::Task<> AudioController::LoadClip(std::string name) {
    if (_audioAssets.count(name)) co_return;
    eng::Guard guard = _life.GetGuard();
    eng::AssetHandle clip = co_await _vfs->LoadAsync(ClipPath(name));
    // A click asked for meanwhile may have loaded it on demand already.
    if (guard && !_audioAssets.count(name)) _audioAssets.emplace(name, std::move(clip));
}

eng::Task<> AudioController::PostLoad() {
    eng::Guard guard = _life.GetGuard();
    for (const char* name : LaterClips) {
        try {
            co_await LoadClip(name);
        } catch (const std::exception& e) {
            // One broken sound file must not keep the others from loading.
            eng::log::Error(std::string("audio: ") + e.what());
        }
        if (!guard) co_return;
    }
}

eng::AudioSource& AudioController::CreateInstance() {
    eng::GameObject* parent = _audioListener ? &_audioListener->gameObject() : nullptr;
    eng::GameObject& object = _asset ? _asset.Instantiate(parent) : eng::GameObject::Create("AudioSource", parent);
    // A template that carries no audio source gets one added, so the pool still receives a usable
    // object.
    if (auto* source = object.GetComponent<eng::AudioSource>()) return *source;
    return object.AddComponent<eng::AudioSource>();
}

// Undoes what a play or ReturnAll has set, so that the next renter gets a source that is unmuted,
// not looping and without a clip.
void AudioController::OnBeforeReturn(eng::AudioSource& source) {
    source.Stop();
    source.SetLoop(false);
    source.SetClip(nullptr);
    source.SetMute(false);
    ObjectPool::OnBeforeReturn(source);
}

eng::AudioSource& AudioController::AttachClip2Source(const std::string& name) {
    auto it = _audioAssets.find(name);
    // On a cache miss the clip is loaded synchronously, so the first play of a clip that is not
    // yet preloaded waits here for the file.
    if (it == _audioAssets.end()) it = _audioAssets.emplace(name, _vfs->Load(ClipPath(name))).first;
    eng::AudioSource& source = Rent();
    source.SetClip(it->second.Clip());
    _playing[&source] = Rented{++_serial, source.GetGuard()};
    return source;
}

// Ends one particular play. If a source was rented as serial 5, returned by a mute and rented
// again as serial 6, the first one-shot arrives with 5, finds 6 and gets false, which leaves the
// newer play alone.
bool AudioController::Release(eng::AudioSource& source, uint64_t serial) {
    auto it = _playing.find(&source);
    if (it == _playing.end() || it->second.serial != serial) return false;
    // Read before the erase destroys the entry. A source that died meanwhile also yields false, so
    // the caller does not put it back in the pool.
    bool alive = it->second.alive.Alive();
    _playing.erase(it);
    return alive;
}

// The pointer serves only as a key here and is not dereferenced, so callers can ask this first and
// touch the source only on true.
bool AudioController::Alive(eng::AudioSource* source) const {
    auto it = _playing.find(source);
    return it != _playing.end() && it->second.alive.Alive();
}

void AudioController::ReturnAll() {
    // The entries are moved out before any source goes back, so a one-shot still waiting finds
    // none in Release and does not return its source a second time. A moved-from map need not be
    // empty, hence the clear.
    auto playing = std::move(_playing);
    _playing.clear();
    _activeSource.clear();
    for (auto& [source, rented] : playing) {
        if (!rented.alive) continue;
        source->SetMute(true);
        Return(*source);
    }
}

void AudioController::SimplePlay(const std::string& name) {
    if (_global->Mute()) return;
    SimplePlayRoutine(name).Forget();
}

eng::Task<> AudioController::SimplePlayRoutine(std::string name) {
    eng::AudioSource& source = AttachClip2Source(name);
    // AttachClip2Source has just stored this number for the rented source. It is copied before the
    // wait because other plays advance `_serial` meanwhile.
    uint64_t serial = _serial;
    _activeSource[name] = &source;
    source.Play();
    const eng::AudioClip* clip = source.Clip();
    // A clip of 1.5 seconds waits 1500 ms; a source without a clip waits 0 ms and goes back.
    int ms = clip ? int(clip->LengthSeconds() * 1000) : 0;
    co_await eng::Delay(ms, _life.GetGuard());
    if (!Release(source, serial)) co_return;
    // A newer play of the same clip may have replaced the entry. Only this play's own entry is
    // removed, so IsPlaying keeps seeing the newer source.
    if (auto it = _activeSource.find(name); it != _activeSource.end() && it->second == &source) _activeSource.erase(it);
    Return(source);
}

void AudioController::Play(const std::string& name) {
    // One background loop at most, however unmute and the entry jingle interleave.
    if (auto it = _activeSource.find(name); it != _activeSource.end() && Alive(it->second) && it->second->Loop())
        return;
    eng::AudioSource& source = AttachClip2Source(name);
    _activeSource[name] = &source;
    source.SetLoop(true);
    source.Play();
}

void AudioController::PlayConnect(int count) { SimplePlay(ConnectName(std::min(count, MaxConnect))); }
void AudioController::PlayMerge(int count) { SimplePlay(MergeName(count)); }
void AudioController::PlayLevelBar() { SimplePlay("game_levelBar"); }
void AudioController::PlayPopUp() { SimplePlay("ui_pop_up"); }
void AudioController::PlayPopClose() { SimplePlay("ui_pop_close"); }
void AudioController::PlayUIClick() { SimplePlay("ui_btn_click"); }
void AudioController::PlayPPFly() { SimplePlay(PPFly); }

void AudioController::PlayGameEntry() {
    if (_global->Mute()) return;
    GameEntry().Forget();
}

eng::Task<> AudioController::GameEntry() {
    SimplePlay(Entry);
    co_await eng::Delay(EntryMs, _life.GetGuard());
    // Muted during the jingle: the player asked for silence.
    if (!_global->Mute()) Play(Background);
}

// The stored setting is neither read nor written here, and Play does not read it either, so
// unmuting starts the loop whatever the setting says.
void AudioController::SetMute(bool mute) {
    if (!mute) {
        Play(Background);
        return;
    }
    // Every sound stops, not only the newest one per clip name.
    ReturnAll();
}

bool AudioController::IsPlaying(const std::string& name) const {
    auto it = _activeSource.find(name);
    return it != _activeSource.end() && Alive(it->second) && it->second->IsPlaying();
}

void AudioController::Dispose() {
    // The destructor calls Dispose too; a repeated call finds the lifetime ended and leaves.
    if (_life.Ended()) return;
    _life.End();
    DisposePool();
    _asset.Release();
    _audioAssets.clear();
    ReturnAll();
}

}  // namespace game
