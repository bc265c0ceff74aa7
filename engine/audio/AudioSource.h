#pragma once
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/Component.h"

namespace eng {

class AudioClip;

// Plays one clip at a time. Loop and mute can be set at any time: mute applies at once, loop from
// the next Play(). Disabling the component (or deactivating its object) stops it, as a pool's
// return does.
class AudioSource : public Component {
public:
    // A new clip stops what is playing. The source shares ownership, so releasing the clip's asset
    // while the source still holds it cannot cut the memory from under a playing sound.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const AudioClip* Clip() const { return _clip.get(); }

    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    bool Mute() const { return _mute; }
    void SetMute(bool mute);

    // Starts the clip from its beginning (restarting it when it already plays). Without a clip,
    // or while the source is not active and enabled, nothing starts.
    void Play();
    void Stop();
    // True from Play() until the clip has played to its end (never ends while looping) or Stop().
    bool IsPlaying() const;

    void Deserialize(const PrefabReader& reader) override;
    void OnDisable() override { Stop(); }

private:
    std::shared_ptr<const AudioClip> _clip;
    bool _loop = false;
    bool _mute = false;
    AudioDevice::Voice _voice;
};

}  // namespace eng
