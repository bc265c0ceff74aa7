#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class AudioClip;

// The output behind every AudioSource: SDL_mixer on a real device, or a silent stand-in that plays
// nothing yet keeps each sound "playing" for exactly its length on the frame clock (unscaled), so a
// headless run times its sounds as a windowed one does. Silent is chosen for --headless (the
// runner calls Open(true)), when SDL_AUDIODRIVER names the dummy or disk driver, and when no
// device opens. Either way clips are read by SDL_mixer, in silent mode over SDL's dummy driver.
// A streamed clip (the music) plays on SDL_mixer's one music stream: a second one replaces it.
class AudioDevice {
public:
    static AudioDevice& Main();

    // Opens in the given mode; reopening in the other mode stops every sound first. Call it before
    // the first clip loads: clips are decoded for the format of the device open at that moment.
    void Open(bool silent);
    // Opens in the default mode (see above) unless already open.
    void EnsureOpen();
    void Close();
    // The engine's end: every sound stops. A real device closes; a silent one stays open for the
    // rest of the process (and for a next engine in it), since closing it joins SDL's audio
    // thread, which sleeps a buffer at a time: an exit would wait for it with nothing to hear.
    void Release();
    bool IsOpen() const { return _open; }
    bool Silent() const { return _silent; }
    // Why the last Open found no decoder at all (empty when it succeeded).
    const std::string& OpenError() const { return _openError; }
    // Decoded bytes per second of the open format.
    int BytesPerSecond() const { return _bytesPerSecond; }

    // One started sound. A channel reused by a later sound no longer belongs to the earlier one.
    struct Voice {
        uint64_t id = 0;
        int channel = -1;
        double startedAt = 0;  // unscaled seconds
        float length = 0;
        bool loop = false;
        bool music = false;  // on the music stream, not a channel
    };
    Voice Play(const AudioClip& clip, bool loop, bool mute);
    void Stop(const Voice& voice);
    bool Playing(const Voice& voice) const;
    void SetMute(const Voice& voice, bool mute);

    // Every sound holds while the application is away and goes on where it was when it returns.
    void SetPaused(bool paused);
    bool Paused() const { return _paused; }

    // Master volume 0..1 (the AudioListener's).
    float Volume() const { return _volume; }
    void SetVolume(float volume);

private:
    AudioDevice() = default;
    bool OpenMixer(const char* driver);
    bool Owns(const Voice& voice) const;
    Voice Start(const AudioClip& clip, bool loop, bool mute);
    Voice PlayMusic(const AudioClip& clip, Voice voice, bool mute);
    void ApplyMusicVolume();
    int FreeChannel();

    bool _open = false;
    bool _silent = false;
    bool _paused = false;
    std::string _openError;
    int _bytesPerSecond = 1;
    float _volume = 1;
    uint64_t _nextId = 1;
    std::vector<uint64_t> _owners;  // voice id per mixer channel
    uint64_t _musicOwner = 0;       // voice id on the music stream
    bool _musicMuted = false;
};

}  // namespace eng
