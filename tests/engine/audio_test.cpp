/*
 * Checks audio sources, clips and the device, mostly with the device in silent mode, where a
 * sound's progress follows the frame clock and a test can play it to its end by advancing that
 * clock. The fixture opens the device, writes and loads a half-second sound and hands it to a
 * source in the scene. Later tests use the game's own sounds instead, to compare lengths and to
 * inspect the samples where the music loops.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <memory>

#include "ScratchDir.h"
#include "SoundFiles.h"
#include "engine/scene/AssetError.h"
#include "engine/assets/AssetLoader.h"
#include "engine/scene/ComponentTypes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

const std::filesystem::path kGameAudio = std::filesystem::path(LINKFALL_TEST_ASSETS) / "Assets/Asset/Audio";

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioDevice::Main().Open(true);
        sound_files::WriteWav(dir / "half.wav", 22050, 11025);  // 0.5 s
        clip = loader.Load("half.wav").Clip();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with the
        // source still null.
        ASSERT_TRUE(clip);
        source = &GameObject::Create("Speaker").AddComponent<AudioSource>();
        source->SetClip(clip);
    }
    // Resets the scene, and with it the source, while the device is still open.
    void TearDown() override {
        SceneManager::Reset();
        AudioDevice::Main().Close();
    }
    // Moves the frame clock; the silent device reads nothing else.
    static void Advance(double seconds) { Time().Advance(seconds); }

    ScratchDir dir;
    AssetLoader loader{dir.Path()};
    std::shared_ptr<const AudioClip> clip;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, TheDummyDriverMeansSilence) {
    AudioDevice::Main().Close();
    // Open(false) does not ask for silence, so the silence can only come from the driver's name,
    // which must be in the environment before the device opens.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioDevice::Main().Open(false);
    EXPECT_TRUE(AudioDevice::Main().Silent());
    EXPECT_TRUE(AudioDevice::Main().IsOpen()) << "clips still decode without a device";
    EXPECT_NEAR(AudioClip::Load(dir / "half.wav", "half")->LengthSeconds(), 0.5, 1e-4);
}

TEST_F(AudioTest, ASilentSoundPlaysForExactlyItsLength) {
    EXPECT_NEAR(clip->LengthSeconds(), 0.5, 1e-4);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Advance(0.25);
    EXPECT_TRUE(source->IsPlaying());
    // The total is now 0.498 s, just short of the end; the next 0.004 s bring it to 0.502 s, just
    // past it.
    Advance(0.248);
    EXPECT_TRUE(source->IsPlaying());
    Advance(0.004);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, PlayRestartsAndStopEnds) {
    source->Play();
    Advance(0.4);
    source->Play();  // from the beginning again
    // Without the restart the sound would stand at 0.8 s and be over; counted from the second Play
    // it is at 0.4 s of 0.5 s.
    Advance(0.4);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, ALoopNeverEndsByItself) {
    source->SetLoop(true);
    source->Play();
    // 120 times the clip's length.
    Advance(60);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, MuteKeepsTheTiming) {
    source->Play();
    source->SetMute(true);
    EXPECT_TRUE(source->Mute());
    Advance(0.3);
    EXPECT_TRUE(source->IsPlaying()) << "a muted sound still runs its course";
    // Reaches 0.6 s in all, past the end, so muting must not have paused the sound.
    Advance(0.3);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, TheClockIsUnscaled) {
    Time().timeScale = 0;  // a paused game does not freeze its sounds
    source->Play();
    // Scaled time stands still here, so a source that followed it would still be playing.
    Advance(0.6);
    // Put back before the check, because the clock is shared with the tests that follow.
    Time().timeScale = 1;
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, ANewClipOrAnInactiveObjectStopsTheSound) {
    source->Play();
    // It is even the same clip: setting it again stops the sound all the same.
    source->SetClip(clip);
    EXPECT_FALSE(source->IsPlaying()) << "changing the clip stops the old sound";

    source->Play();
    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->IsPlaying()) << "deactivating (a pool's return) stops it";

    log::Capture capture;
    // Playing on an inactive object starts nothing and leaves a log message instead of throwing.
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(capture.Contains("inactive object \"Speaker\""));

    // Active again, so the missing clip is the only reason left for the silence checked below.
    source->gameObject().SetActive(true);
    source->SetClip(nullptr);
    source->Play();
    EXPECT_FALSE(source->IsPlaying()) << "no clip, no sound";
}

TEST_F(AudioTest, ClipLengthsOfTheGameFormats) {
    // The Ogg length comes from the file's own sample count; MP3 decoders may pad a frame.
    struct Case {
        const char* file;
        double seconds;
        double tolerance;
    } cases[] = {
        {"game_connect1.ogg", sound_files::OggSeconds(kGameAudio / "game_connect1.ogg"), 1e-3},
        {"ui_btn_click.ogg", sound_files::OggSeconds(kGameAudio / "ui_btn_click.ogg"), 1e-3},
        {"game_background.ogg", sound_files::OggSeconds(kGameAudio / "game_background.ogg"), 1e-3},
        {"pp_fly.mp3", 1.541, 0.06},
    };
    // The fixture's loader sees only the scratch folder, so the game's sounds need a loader rooted
    // at the game's assets.
    AssetLoader game(LINKFALL_TEST_ASSETS);
    for (const Case& c : cases) {
        ASSERT_GT(c.seconds, 0) << c.file;
        auto loaded = game.Load(std::string("Assets/Asset/Audio/") + c.file).Clip();
        ASSERT_TRUE(loaded) << c.file;
        EXPECT_NEAR(loaded->LengthSeconds(), c.seconds, c.tolerance) << c.file;
    }
}

TEST_F(AudioTest, SilentClipsKeepTheirLengthWithoutDecodingASample) {
    AssetLoader game(LINKFALL_TEST_ASSETS);
    for (const char* file : {"game_background.ogg", "ui_btn_click.ogg", "pp_fly.mp3"}) {
        auto loaded = game.Load(std::string("Assets/Asset/Audio/") + file).Clip();
        ASSERT_TRUE(loaded) << file;
        EXPECT_GT(loaded->LengthSeconds(), 0.05) << file;
        // A clip can hold its sound decoded whole or as an open stream, and a silent one must hold
        // neither. The list mixes the long music track with short sounds to cover both ways.
        EXPECT_EQ(loaded->Chunk(), nullptr) << file << " was decoded";
        EXPECT_EQ(loaded->Music(), nullptr) << file << " holds an open stream";
    }
}

// The music streams and loops on SDL_mixer's own, which goes on from the first sample right
// after the last: the track itself must join there without a gap or a click. Decoded whole here
// (the silent device decodes on request too), its last samples run into its first as smoothly as
// its samples run into each other anywhere near the join.
TEST_F(AudioTest, TheMusicJoinsItsEndToItsStartWithoutAGapOrAClick) {
    Mix_Chunk* track = Mix_LoadWAV((kGameAudio / "game_background.ogg").c_str());
    ASSERT_NE(track, nullptr) << Mix_GetError();
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    // The cast below is right only for signed 16-bit samples in the machine's own byte order.
    ASSERT_EQ(format, AUDIO_S16SYS);
    const auto* samples = reinterpret_cast<const int16_t*>(track->abuf);
    // The length is in bytes: in stereo a frame takes 4 of them, so 400000 bytes are 100000
    // frames.
    const size_t frames = track->alen / sizeof(int16_t) / size_t(channels);
    EXPECT_GT(double(frames) / frequency, AudioClip::StreamAboveSeconds) << "the music would not stream";
    const size_t window = size_t(frequency) / 20;  // 50 ms either side of the join
    for (int ch = 0; ch < channels; ++ch) {
        // The modulo lets frame numbers run past the end as the loop does: at(frames) is at(0).
        auto at = [&](size_t frame) { return int(samples[(frame % frames) * size_t(channels) + size_t(ch)]); };
        int largestStep = 0, loudest = 0;
        for (size_t f = frames - window; f < frames + window; ++f) {
            // Leaves out the step from the last frame to the first, since that is the one being
            // judged against the others.
            if (f + 1 != frames) largestStep = std::max(largestStep, std::abs(at(f + 1) - at(f)));
            loudest = std::max(loudest, std::abs(at(f)));
        }
        EXPECT_GT(loudest, 300) << "silence at the join, channel " << ch;
        // If the largest step nearby is 500, the join may jump by up to 1064. The constant keeps a
        // very quiet passage from making the limit too strict.
        EXPECT_LE(std::abs(at(0) - at(frames - 1)), 2 * largestStep + 64) << "a click at the join, channel " << ch;
    }
    Mix_FreeChunk(track);
}

TEST_F(AudioTest, AFileThatIsNoSoundFailsItsLoad) {
    // Begins with the signature of an Ogg page, so a look at the first bytes is not enough to
    // refuse it; decoding has to fail.
    ScratchDir::WriteBytes(dir / "noise.ogg", "OggS but not really");
    try {
        loader.Load("noise.ogg");
        FAIL() << "a broken sound loaded";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.Key(), "noise.ogg");
        EXPECT_NE(e.Problem().find("cannot decode sound"), std::string::npos) << e.what();
    }
}

TEST_F(AudioTest, PrefabPropertiesOfASource) {
    ScratchDir::WriteBytes(dir / "Source.prefab",
                           R"({"components": [{"type": "AudioSource", "loop": true, "mute": true}]})");
    // Registered by hand, because no provider runs in this test and parsing refuses unknown types.
    ComponentTypes::Register<AudioSource>("AudioSource");
    auto* s = loader.Load("Source.prefab").Instantiate(nullptr).GetComponent<AudioSource>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->Loop());
    EXPECT_TRUE(s->Mute());
}

}  // namespace
