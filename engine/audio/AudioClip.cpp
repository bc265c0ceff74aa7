/*
 * Decides at load time whether a sound is kept as a bare length, an open music stream or decoded
 * samples, and frees the handle it kept when the clip dies.
 */
#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <stdexcept>

#include "engine/audio/AudioDevice.h"

namespace eng {

std::unique_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string name) {
    AudioDevice& device = AudioDevice::Main();
    device.EnsureOpen();
    if (!device.IsOpen()) throw std::runtime_error("no audio decoder: " + device.OpenError());
    // Opening a sound as music reads its headers only, which tell its length.
    Mix_Music* music = Mix_LoadMUS(file.string().c_str());
    if (!music) throw std::runtime_error(std::string("cannot decode sound: ") + Mix_GetError());
    const double seconds = Mix_MusicDuration(music);
    // When the length is unknown, Mix_MusicDuration gives a negative number: this test and the
    // next both fail, and the sound is decoded whole to measure it.
    if (device.Silent() && seconds > 0) {
        Mix_FreeMusic(music);
        return std::make_unique<AudioClip>(std::move(name), nullptr, nullptr, float(seconds));
    }
    if (seconds > StreamAboveSeconds) return std::make_unique<AudioClip>(std::move(name), nullptr, music, float(seconds));
    Mix_FreeMusic(music);
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) throw std::runtime_error(std::string("cannot decode sound: ") + Mix_GetError());
    // At 176400 bytes per second, a chunk of 88200 bytes lasts 0.5 seconds.
    const float length = float(double(chunk->alen) / device.BytesPerSecond());
    return std::make_unique<AudioClip>(std::move(name), chunk, nullptr, length);
}

AudioClip::~AudioClip() {
    if (_chunk) Mix_FreeChunk(_chunk);
    if (_music) Mix_FreeMusic(_music);
}

}  // namespace eng
