#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/task/Scheduler.h"

namespace eng {

namespace {
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kInitialMixChannels = 16;

bool DriverIsSilent() {
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
}
}  // namespace

AudioDevice& AudioDevice::Main() {
    static AudioDevice device;
    return device;
}

bool AudioDevice::OpenMixer(const char* driver) {
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // back to the environment's choice
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _openError = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, 1024) != 0) {
        _openError = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    _bytesPerSecond = frequency * channels * int(SDL_AUDIO_BITSIZE(format) / 8);
    _owners.assign(size_t(Mix_AllocateChannels(kInitialMixChannels)), 0);
    Mix_MasterVolume(int(std::lround(_volume * MIX_MAX_VOLUME)));
    _openError.clear();
    return true;
}

void AudioDevice::Open(bool silent) {
    silent = silent || DriverIsSilent();
    if (_open && _silent == silent) return;
    Close();
    if (!silent && OpenMixer(nullptr)) {
        _open = true;
        _silent = false;
        return;
    }
    if (!silent) log::Warning("no audio device (" + _openError + "): sounds are silent");
    // The dummy driver never touches hardware; it is opened only so that clips decode.
    _open = OpenMixer("dummy");
    _silent = true;
    if (!_open) log::Error("audio decoding unavailable: " + _openError);
}

void AudioDevice::SetPaused(bool paused) {
    if (_paused == paused) return;
    _paused = paused;
    // A silent device times its sounds on the frame clock, which stands still while away.
    if (!_open || _silent) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void AudioDevice::EnsureOpen() {
    if (!_open) Open(false);
}

void AudioDevice::Close() {
    if (!_open) return;
    Mix_HaltMusic();
    _musicOwner = 0;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _open = false;
    _paused = false;
    _owners.clear();
}

void AudioDevice::Release() {
    // A silent device never plays on the mixer: there is nothing to stop.
    if (_open && _silent)
        _paused = false;
    else
        Close();
}

int AudioDevice::FreeChannel() {
    for (size_t ch = 0; ch < _owners.size(); ++ch)
        if (!Mix_Playing(int(ch))) return int(ch);
    // Every channel busy: more overlapping sounds than ever before, so grow instead of cutting one.
    size_t count = _owners.size();
    _owners.resize(size_t(Mix_AllocateChannels(int(count * 2))), 0);
    return count < _owners.size() ? int(count) : -1;
}

AudioDevice::Voice AudioDevice::Play(const AudioClip& clip, bool loop, bool mute) {
    Voice voice = Start(clip, loop, mute);
    // Where no mixer plays it, the clock says when the sound ends (see Playing); a loop asleep
    // while nothing moves wakes then, so whoever watches the sound sees it end on that frame.
    if (!voice.loop && !voice.music && (!_open || _silent || voice.channel < 0) && voice.length > 0)
        Scheduler::Main().AddTimer([] {}, voice.startedAt + double(voice.length), false);
    return voice;
}

AudioDevice::Voice AudioDevice::Start(const AudioClip& clip, bool loop, bool mute) {
    Voice voice;
    voice.id = _nextId++;
    voice.startedAt = Time().unscaledTime;
    voice.length = clip.LengthSeconds();
    voice.loop = loop;
    if (!_open || _silent) return voice;
    if (clip.Music()) return PlayMusic(clip, voice, mute);
    if (!clip.Chunk()) return voice;
    int channel = FreeChannel();
    if (channel < 0) return voice;
    // The volume is set before the channel starts so that a muted sound never leaks a few samples.
    Mix_Volume(channel, mute ? 0 : MIX_MAX_VOLUME);
    if (Mix_PlayChannel(channel, clip.Chunk(), loop ? -1 : 0) < 0) {
        log::Warning("cannot play \"" + clip.Name() + "\": " + Mix_GetError());
        return voice;
    }
    _owners[size_t(channel)] = voice.id;
    voice.channel = channel;
    return voice;
}

AudioDevice::Voice AudioDevice::PlayMusic(const AudioClip& clip, Voice voice, bool mute) {
    // The volume is set before the stream starts, as for a channel. Looping is SDL_mixer's own:
    // it goes on from the first sample right after the last, with no gap.
    _musicMuted = mute;
    _musicOwner = voice.id;
    ApplyMusicVolume();
    if (Mix_PlayMusic(clip.Music(), voice.loop ? -1 : 0) < 0) {
        log::Warning("cannot play \"" + clip.Name() + "\": " + Mix_GetError());
        _musicOwner = 0;
        return voice;
    }
    voice.music = true;
    return voice;
}

void AudioDevice::ApplyMusicVolume() {
    // The master volume reaches the channels only; the music stream gets it here.
    Mix_VolumeMusic(_musicMuted ? 0 : int(std::lround(_volume * MIX_MAX_VOLUME)));
}

bool AudioDevice::Owns(const Voice& voice) const {
    if (voice.music) return voice.id != 0 && _musicOwner == voice.id;
    return voice.id != 0 && voice.channel >= 0 && size_t(voice.channel) < _owners.size() &&
           _owners[size_t(voice.channel)] == voice.id;
}

void AudioDevice::Stop(const Voice& voice) {
    if (voice.music && Owns(voice)) {
        Mix_HaltMusic();
        _musicOwner = 0;
    } else if (Owns(voice)) {
        Mix_HaltChannel(voice.channel);
        _owners[size_t(voice.channel)] = 0;
    }
}

bool AudioDevice::Playing(const Voice& voice) const {
    if (voice.id == 0) return false;
    if (voice.music) return Owns(voice) && Mix_PlayingMusic();
    if (!_open || _silent || voice.channel < 0) {
        if (voice.loop) return true;
        return Time().unscaledTime - voice.startedAt < double(voice.length);
    }
    return Owns(voice) && Mix_Playing(voice.channel);
}

void AudioDevice::SetMute(const Voice& voice, bool mute) {
    if (voice.music) {
        if (Owns(voice)) {
            _musicMuted = mute;
            ApplyMusicVolume();
        }
        return;
    }
    if (Owns(voice)) Mix_Volume(voice.channel, mute ? 0 : MIX_MAX_VOLUME);
}

void AudioDevice::SetVolume(float volume) {
    _volume = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    if (!_open) return;
    Mix_MasterVolume(int(std::lround(_volume * MIX_MAX_VOLUME)));
    if (_musicOwner) ApplyMusicVolume();
}

}  // namespace eng
