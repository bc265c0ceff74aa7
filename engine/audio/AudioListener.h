#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/scene/Component.h"

namespace eng {

// The ears of the scene, usually on the main camera: audio sources are placed under it, and its
// volume is the master volume of everything heard.
class AudioListener : public Component {
public:
    static float Volume() { return AudioDevice::Main().Volume(); }
    static void SetVolume(float volume) { AudioDevice::Main().SetVolume(volume); }
};

}  // namespace eng
