#pragma once
#include <filesystem>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace eng {

// A sound decoded into the output format of the audio device (OGG, MP3, WAV, FLAC through
// SDL_mixer). Its length comes from the decoded sample count, so it is exact to the sample.
class AudioClip {
public:
    // Decodes `file`; opens the audio device (or its silent stand-in) first when needed. Throws
    // std::runtime_error with SDL_mixer's reason when the file cannot be decoded.
    static std::unique_ptr<AudioClip> Load(const std::filesystem::path& file, std::string name);

    AudioClip(std::string name, Mix_Chunk* chunk, float lengthSeconds)
        : _name(std::move(name)), _chunk(chunk), _length(lengthSeconds) {}
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return _name; }
    float LengthSeconds() const { return _length; }
    Mix_Chunk* Chunk() const { return _chunk; }

private:
    std::string _name;
    Mix_Chunk* _chunk;  // owned
    float _length;
};

}  // namespace eng
