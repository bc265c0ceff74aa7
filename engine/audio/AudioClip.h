#pragma once
#include <filesystem>
#include <memory>
#include <string>

struct Mix_Chunk;
struct _Mix_Music;

namespace eng {

// A sound through SDL_mixer (OGG, MP3, WAV, FLAC). A short one (an effect) is decoded once into
// the output format of the audio device and its length is exact to the sample; a long one (the
// music) streams from its file while it plays, so it is never held decoded. With the silent
// device nothing is decoded at all: a clip keeps only its length, read from the file.
class AudioClip {
public:
    // Longer than this, a sound streams from its file.
    static constexpr float StreamAboveSeconds = 10;

    // Opens `file`; opens the audio device (or its silent stand-in) first when needed. Throws
    // std::runtime_error with SDL_mixer's reason when the file cannot be decoded.
    static std::unique_ptr<AudioClip> Load(const std::filesystem::path& file, std::string name);

    AudioClip(std::string name, Mix_Chunk* chunk, _Mix_Music* music, float lengthSeconds)
        : _name(std::move(name)), _chunk(chunk), _music(music), _length(lengthSeconds) {}
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return _name; }
    float LengthSeconds() const { return _length; }
    // The decoded sound, or null (streamed, or silent).
    Mix_Chunk* Chunk() const { return _chunk; }
    // The sound streamed from its file, or null (decoded, or silent).
    _Mix_Music* Music() const { return _music; }

private:
    std::string _name;
    Mix_Chunk* _chunk;   // owned
    _Mix_Music* _music;  // owned
    float _length;
};

}  // namespace eng
