#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <stdexcept>

#include "engine/audio/AudioDevice.h"

namespace eng {

std::unique_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string name) {
    AudioDevice& device = AudioDevice::Main();
    device.EnsureOpen();
    if (!device.IsOpen()) throw std::runtime_error("no audio decoder: " + device.OpenError());
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) throw std::runtime_error(std::string("cannot decode sound: ") + Mix_GetError());
    float length = float(double(chunk->alen) / device.BytesPerSecond());
    return std::make_unique<AudioClip>(std::move(name), chunk, length);
}

AudioClip::~AudioClip() { Mix_FreeChunk(_chunk); }

}  // namespace eng
