/*
 * Keeps the handle of one device voice: Play() stores what the device returns, Stop() empties it,
 * and mute changes and playing queries pass it back.
 */
#include "engine/audio/AudioSource.h"

#include "engine/scene/PrefabReader.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace eng {

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    Stop();
    _clip = std::move(clip);
}

void AudioSource::SetMute(bool mute) {
    _mute = mute;
    // The flag is stored as well, since Play() hands it to the next voice.
    AudioDevice::Main().SetMute(_voice, mute);
}

void AudioSource::Play() {
    Stop();
    if (!_clip) return;
    if (!ActiveAndEnabled()) {
        log::Warning("cannot play \"" + _clip->Name() + "\" on the inactive object \"" + gameObject().Name() + "\"");
        return;
    }
    _voice = AudioDevice::Main().Play(*_clip, _loop, _mute);
}

void AudioSource::Stop() {
    AudioDevice::Main().Stop(_voice);
    // Later calls then no longer refer to the stopped voice.
    _voice = {};
}

bool AudioSource::IsPlaying() const { return AudioDevice::Main().Playing(_voice); }

void AudioSource::Deserialize(const PrefabReader& reader) {
    reader.Read(*this, Field{"loop", &AudioSource::_loop}, Field{"mute", &AudioSource::_mute});
}

}  // namespace eng
