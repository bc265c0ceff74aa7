/*
 * Checks when sounds start, stop, load and give back their sources, by asking the audio service
 * what is playing, cached and pooled. A test usually preloads first, then plays sounds and steps
 * frames by hand, so that jingles, waits and the background load move on only between its checks.
 * The mute lives in two places, the global record and the service, and the tests that mute set the
 * record first and then tell the service.
 */
#include <gtest/gtest.h>

#include <memory>

#include "controller/AudioController.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/EngineComponents.h"
#include "engine/audio/AudioDevice.h"
#include "engine/kernel_loop.h"
#include "engine/scene/SceneManager.h"
#include "progress/GlobalController.h"
#include "spine_Fixture.h"

using game::AudioController;

namespace {

// The real audio service over the game's own sound files, on the silent device, with the frame
// loop driven by hand.
class AudioTest : public spine_test::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        kernel::Reset();
        eng::RegisterEngineComponents();
        eng::AudioDevice::Main().Open(true);
        _store = OpenStore();
        _global = std::make_unique<game::GlobalController>(*_store);
    }
    // The service goes first, while the kernel, the audio device and the record it was built on
    // still exist. It is null in a test that never asked for it.
    void TearDown() override {
        if (_audio) _audio->Dispose();
        _audio.reset();
        kernel::Reset();
        eng::SceneManager::Reset();
        eng::AudioDevice::Main().Close();
        DataDirTest::TearDown();
    }
    // Built on first use, so a test can change the record, such as its mute, before the service is
    // constructed on it.
    AudioController& Audio() {
        if (!_audio) _audio = std::make_unique<AudioController>(_loader, *_global);
        return *_audio;
    }
    // A failed assert here leaves only this helper, and the calling test would still run on.
    void Preload() {
        eng::Task<> preload = Audio().PreLoad(6, 1);
        kernel::FramesUntil([&] { return preload.Done(); });
        ASSERT_TRUE(preload.Done());
    }
    // Takes a frame as 16 ms and adds one to cover the rounding down: 2.5 s gives int(156.25) + 1
    // = 157 frames, or 2.512 s.
    static void Seconds(double s) { kernel::Frames(int(s / 0.016) + 1); }

    // Members are destroyed in reverse order, so the service would go before the record, the store
    // and the loader it depends on.
    eng::AssetLoader _loader{LINKFALL_TEST_ASSETS};
    std::unique_ptr<game::WriteableManager> _store;
    std::unique_ptr<game::GlobalController> _global;
    std::unique_ptr<AudioController> _audio;
};

}  // namespace

TEST_F(AudioTest, LinkSoundsRiseAndStopAtTheEighth) {
    Preload();
    // 12 lies past the last step and must reuse the eighth clip instead of asking for a twelfth.
    for (auto [count, clip] : {std::pair{2, "game_connect2"}, {8, "game_connect8"}, {12, "game_connect8"}}) {
        Audio().PlayConnect(count);
        EXPECT_TRUE(Audio().IsPlaying(clip)) << count;
    }
    EXPECT_FALSE(Audio().IsPlaying("game_connect1"));
}

TEST_F(AudioTest, PreloadFillsThePoolAndLeavesTheShortClipsForLater) {
    Preload();
    EXPECT_EQ(Audio().PooledSources(), 6u);
    for (const char* clip : {"game_background", "game_entry", "pp_fly"}) EXPECT_TRUE(Audio().IsCached(clip)) << clip;
    EXPECT_FALSE(Audio().IsCached("ui_pop_up")) << "the last clip of the background load cannot be there yet";
    kernel::Frames(60);
    EXPECT_TRUE(Audio().IsCached("ui_pop_up"));
}

TEST_F(AudioTest, AClickBeforeTheBackgroundLoadReachedItIsLoadedOnDemand) {
    Preload();
    // Without this the test would prove nothing: a clip that is already cached needs no load on
    // demand.
    ASSERT_FALSE(Audio().IsCached("ui_btn_click"));
    Audio().PlayUIClick();
    EXPECT_TRUE(Audio().IsPlaying("ui_btn_click"));
    EXPECT_TRUE(Audio().IsCached("ui_btn_click"));
    kernel::Frames(60);  // the background load finds it cached and carries on
    EXPECT_TRUE(Audio().IsCached("ui_pop_up"));
}

TEST_F(AudioTest, EntryJingleThenTheBackgroundLoop) {
    Preload();
    Audio().PlayGameEntry();
    EXPECT_TRUE(Audio().IsPlaying("game_entry"));
    EXPECT_FALSE(Audio().IsPlaying("game_background"));
    Seconds(2.5);
    EXPECT_TRUE(Audio().IsPlaying("game_background"));
    Seconds(30);
    EXPECT_TRUE(Audio().IsPlaying("game_background")) << "the background loops";
    EXPECT_EQ(Audio().PlayingCount(), 1u) << "the jingle's source went back to the pool";
}

TEST_F(AudioTest, MutedAtStartNothingPlaysAndUnmuteStartsTheBackgroundWithoutTheJingle) {
    // Must come before Preload, which constructs the service.
    _global->SetMute(true);
    Preload();
    Audio().PlayGameEntry();
    Audio().PlayMerge(1);
    Audio().PlayUIClick();
    Seconds(3);
    EXPECT_EQ(Audio().PlayingCount(), 0u);
    // The entry was asked for while muted and is not made up for: unmuting goes straight to the
    // background.
    _global->SetMute(false);
    Audio().SetMute(false);
    EXPECT_TRUE(Audio().IsPlaying("game_background"));
    EXPECT_FALSE(Audio().IsPlaying("game_entry"));
}

TEST_F(AudioTest, MutingDuringTheJingleKeepsTheBackgroundOff) {
    Preload();
    Audio().PlayGameEntry();
    Seconds(1);
    _global->SetMute(true);
    Audio().SetMute(true);
    // Four seconds in all since the jingle began, well past the point where the background would
    // have followed it.
    Seconds(3);
    EXPECT_EQ(Audio().PlayingCount(), 0u);
}

TEST_F(AudioTest, UnmutingDuringTheJingleGivesOneBackgroundLoopNotTwo) {
    Preload();
    Audio().PlayGameEntry();
    // Both this call and the end of the jingle can start the background, and only one loop may
    // result.
    Audio().SetMute(false);
    Seconds(4);
    EXPECT_EQ(Audio().PlayingCount(), 1u);
    EXPECT_TRUE(Audio().IsPlaying("game_background"));
}

TEST_F(AudioTest, MutingCutsEverySoundAndThePoolGetsEachSourceOnce) {
    Preload();
    Audio().PlayMerge(4);
    Audio().PlayMerge(4);  // two overlapping plays of one clip: only the newer is tracked by name
    Audio().PlayConnect(3);
    ASSERT_EQ(Audio().PlayingCount(), 3u);
    // Taken while three sources are out, so the later counts are relative to it: plus 3 once all
    // are back, plus 2 when the background holds one.
    size_t pooled = Audio().PooledSources();
    _global->SetMute(true);
    Audio().SetMute(true);
    EXPECT_EQ(Audio().PlayingCount(), 0u);
    EXPECT_EQ(Audio().PooledSources(), pooled + 3);

    // Unmuted again at once: the background takes one of the returned sources. When the cut
    // one-shots' waits end they must not hand it back to the pool under the music.
    _global->SetMute(false);
    Audio().SetMute(false);
    Seconds(3);
    EXPECT_TRUE(Audio().IsPlaying("game_background"));
    EXPECT_EQ(Audio().PooledSources(), pooled + 2);
}

TEST_F(AudioTest, AMissingClipIsAnErrorOfThatSoundOnly) {
    Preload();
    size_t pooled = Audio().PooledSources();
    // A packaged folder that lost one file.
    std::filesystem::path copy = _dir.Path() / "assets";
    std::filesystem::create_directories(copy / "Assets/Asset/Audio");
    std::filesystem::copy_file(std::filesystem::path(LINKFALL_TEST_ASSETS) / "Assets/Asset/Audio/ui_pop_up.ogg",
                               copy / "Assets/Asset/Audio/ui_pop_up.ogg");
    // No frame has run since the preload, so ui_pop_up is not cached yet and has to be read from
    // this copy.
    _loader.SetRoot(copy);
    Audio().PlayPopClose();
    EXPECT_EQ(Audio().PooledSources(), pooled) << "no source is lost to the failed play";
    Audio().PlayPopUp();
    EXPECT_TRUE(Audio().IsPlaying("ui_pop_up"));
}
