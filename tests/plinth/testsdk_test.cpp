// The test mediation SDK on its own: timing, fill, the overlay a person can watch, the banner
// strip, and callbacks from its own thread.
#include <atomic>
#include <thread>

#include "PlinthKit.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace plinth_test {
namespace {

using testsdk::TestMediationSdk;

// Writes down each SDK callback with the thread it came on; safe to read after WaitForCallbacks.
class SdkRecorder : public RewardedVideoSdkListener, public InterstitialSdkListener, public BannerSdkListener {
public:
    struct Entry {
        std::string what;
        // Carries isReward for "closed"; it stays false for the other callbacks.
        bool flag = false;
        std::thread::id thread;
    };
    void onRewardedVideoAdLoaded(const std::string&) override { Add("loaded"); }
    // The error code becomes part of the name, so one string comparison checks both the event and
    // its reason, as in "load_fail:2001". The interstitial and banner failures are recorded
    // without their code.
    void onRewardedVideoAdLoadFail(const std::string&, const AdError& e) override { Add("load_fail:" + e.code); }
    void onRewardedVideoAdPlayStart(const std::string&, const AdCallbackInfo&) override { Add("start"); }
    void onRewardedVideoAdPlayEnd(const std::string&, const AdCallbackInfo&) override { Add("end"); }
    void onRewardedVideoAdPlayFail(const std::string&, const AdError& e) override { Add("play_fail:" + e.code); }
    void onRewardedVideoAdPlayClosed(const std::string&, bool isReward, const AdCallbackInfo&) override {
        Add("closed", isReward);
    }
    void onRewardedVideoAdPlayClicked(const std::string&, const AdCallbackInfo&) override { Add("clicked"); }
    void onInterstitialAdLoaded(const std::string&) override { Add("i_loaded"); }
    void onInterstitialAdLoadFail(const std::string&, const AdError&) override { Add("i_load_fail"); }
    void onInterstitialAdShow(const std::string&, const AdCallbackInfo&) override { Add("i_show"); }
    void onInterstitialAdFailedToShow(const std::string&) override { Add("i_show_fail"); }
    void onInterstitialAdClose(const std::string&, const AdCallbackInfo&) override { Add("i_close"); }
    void onInterstitialAdClick(const std::string&, const AdCallbackInfo&) override { Add("i_click"); }
    void onInterstitialAdStartPlayingVideo(const std::string&, const AdCallbackInfo&) override { Add("i_video"); }
    void onInterstitialAdEndPlayingVideo(const std::string&, const AdCallbackInfo&) override { Add("i_video_end"); }
    void onInterstitialAdFailedToPlayVideo(const std::string&, const AdError&) override { Add("i_video_fail"); }
    void onBannerAdLoaded(const std::string&) override { Add("b_loaded"); }
    void onBannerAdLoadFail(const std::string&, const AdError&) override { Add("b_load_fail"); }
    void onBannerAdImpress(const std::string&, const AdCallbackInfo&) override { Add("b_impress"); }
    void onBannerAdClick(const std::string&, const AdCallbackInfo&) override { Add("b_click"); }
    void onBannerAdAutoRefresh(const std::string&, const AdCallbackInfo&) override { Add("b_refresh"); }
    void onBannerAdAutoRefreshFail(const std::string&, const AdError&) override { Add("b_refresh_fail"); }
    void onBannerAdClose(const std::string&) override { Add("b_close"); }

    // Gives the names alone, in order of arrival, for tests that compare a whole sequence at once.
    std::vector<std::string> Names() {
        std::lock_guard lock(_mutex);
        std::vector<std::string> out;
        for (auto& e : _entries) out.push_back(e.what);
        return out;
    }
    // Returns a copy made under the lock, so the caller can walk it while the SDK's thread goes on
    // adding.
    std::vector<Entry> Entries() {
        std::lock_guard lock(_mutex);
        return _entries;
    }
    // Drops the callbacks of a load, so that the checks after it see only what the show caused.
    void Clear() {
        std::lock_guard lock(_mutex);
        _entries.clear();
    }

private:
    // Takes the thread id here, so it has to be called directly in the callback, on the thread the
    // SDK used.
    void Add(std::string what, bool flag = false) {
        std::lock_guard lock(_mutex);
        _entries.push_back({std::move(what), flag, std::this_thread::get_id()});
    }
    std::mutex _mutex;
    std::vector<Entry> _entries;
};

class TestSdkTest : public KitTest {
protected:
    // The options are given in the order load time in milliseconds, fill, reward seconds: {100,
    // 1.0, 5} loads in 0.1 s, fills every time and rewards after 5 s. The listeners are set before
    // Init, so no callback can come before there is someone to record it.
    void Start(TestMediationSdk::Options options) {
        _sdk = std::make_unique<TestMediationSdk>(options);
        _sdk->SetRewardedVideoListener(&rec);
        _sdk->SetInterstitialListener(&rec);
        _sdk->SetBannerListener(&rec);
        _sdk->Init("app", "key");
    }
    void Run(double seconds) {
        RunFor(seconds);
        // Game time moves in RunFor, but the callbacks come from the SDK's own thread. Waiting for
        // them here is what lets a test read the recorder straight after.
        _sdk->WaitForCallbacks();
    }
    // Expects options with full fill and a load time under 0.3 s. It leaves the advert ready and
    // the recorder empty.
    void LoadRewarded() {
        _sdk->LoadRewardedVideo("rv_1", {});
        Run(0.3);
        ASSERT_TRUE(_sdk->HasRewardedVideoReady("rv_1"));
        rec.Clear();
    }
    static std::string TextOf(const char* path) {
        eng::GameObject* o = eng::GameObject::Find(path);
        auto* t = o ? o->GetComponent<eng::Text>() : nullptr;
        return t ? t->GetText() : "<none>";
    }

    std::unique_ptr<TestMediationSdk> _sdk;
    SdkRecorder rec;
};

TEST_F(TestSdkTest, ALoadFinishesAfterItsDelayOnTheGameClockAndCallsBackFromItsOwnThread) {
    Start({1500, 1.0, 5});
    _sdk->LoadRewardedVideo("rv_1", {});
    // 1.4 s falls just short of the 1.5 s load time; the 0.2 s run below brings the total to 1.6
    // s, just past it.
    Run(1.4);
    EXPECT_FALSE(_sdk->HasRewardedVideoReady("rv_1"));
    EXPECT_TRUE(rec.Names().empty());
    Run(0.2);
    EXPECT_TRUE(_sdk->HasRewardedVideoReady("rv_1"));
    auto entries = rec.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].what, "loaded");
    EXPECT_NE(entries[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(_sdk->HasInterstitialReady("rv_1")) << "ready only for the format it was loaded as";
}

TEST_F(TestSdkTest, WithNoFillEveryLoadFails) {
    Start({100, 0.0, 5});
    _sdk->LoadRewardedVideo("rv_1", {});
    _sdk->LoadInterstitial("it_1", {});
    _sdk->LoadBanner("bn_1", 300, 50);
    Run(0.3);
    auto names = rec.Names();
    // Sorted because the test is about which failures come, not in which order the three formats
    // report them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b_load_fail", "i_load_fail", "load_fail:2001"}));
    EXPECT_FALSE(_sdk->HasRewardedVideoReady("rv_1"));
}

TEST_F(TestSdkTest, ShowingWithNothingLoadedFailsWithoutAnOverlay) {
    Start({100, 1.0, 5});
    _sdk->ShowRewardedVideo("rv_1");
    _sdk->ShowInterstitial("it_1");
    Run(0.1);
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"play_fail:4001", "i_show_fail"}));
    EXPECT_EQ(eng::GameObject::Find("TestAd"), nullptr);
}

TEST_F(TestSdkTest, TheRewardedOverlayShowsThePlacementAndCountsDown) {
    Start({100, 1.0, 5});
    LoadRewarded();
    _sdk->ShowRewardedVideo("rv_1");
    // Checked before any frame runs: the advert is used up by the call itself, not when its
    // overlay appears.
    EXPECT_FALSE(_sdk->HasRewardedVideoReady("rv_1")) << "a shown advert is used up";
    Run(0.1);
    ASSERT_NE(eng::GameObject::Find("TestAd"), nullptr);
    EXPECT_EQ(TextOf("TestAd/Title"), "Test advert");
    EXPECT_EQ(TextOf("TestAd/Placement"), "rv_1");
    // The countdown shows whole seconds rounded up: after 0.1 s about 4.9 s are left, which reads
    // 5, and after 2.1 s about 2.9 s are left, which reads 3. At 5.1 s it has run out.
    EXPECT_EQ(TextOf("TestAd/Countdown"), "Reward in 5 s");
    ASSERT_NE(eng::GameObject::Find("TestAd/CloseBtn"), nullptr);
    EXPECT_NE(eng::GameObject::Find("TestAd/CloseBtn")->GetComponent<eng::RectTransform>(), nullptr);
    Run(2.0);
    EXPECT_EQ(TextOf("TestAd/Countdown"), "Reward in 3 s");
    Run(3.0);
    EXPECT_EQ(TextOf("TestAd/Countdown"), "Reward earned: close the advert");
    // The end is reported when the countdown runs out, with the overlay still open; "closed" is
    // absent because nobody has pressed the button.
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"start", "end"}));
}

// How long the advert is watched before it is closed, and whether a countdown of 5 s should then
// have earned the reward.
struct CloseCase {
    double watchSeconds;
    bool rewarded;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CloseCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.watchSeconds << " s"; }

class TestSdkCloseTest : public TestSdkTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(TestSdkCloseTest, ClosingReportsTheRewardOnlyAfterTheCountdown) {
    Start({100, 1.0, 5});
    LoadRewarded();
    _sdk->ShowRewardedVideo("rv_1");
    Run(GetParam().watchSeconds);
    ASSERT_TRUE(AdHarness::Click("TestAd/CloseBtn"));
    Run(0.05);
    auto entries = rec.Entries();
    ASSERT_FALSE(entries.empty());
    // "closed" has to be the last callback, whether or not the countdown ended before it.
    EXPECT_EQ(entries.back().what, "closed");
    EXPECT_EQ(entries.back().flag, GetParam().rewarded);
    EXPECT_EQ(eng::GameObject::Find("TestAd"), nullptr);
    EXPECT_FALSE(_sdk->Showing());
}

// 4.8 and 5.2 s stand on either side of the 5 s countdown, with enough room for the frame or so
// the overlay takes to appear. The 30 s case shows that an earned reward is kept however long the
// advert stays open.
INSTANTIATE_TEST_SUITE_P(Watch, TestSdkCloseTest,
                         ::testing::Values(CloseCase{0.1, false}, CloseCase{4.8, false}, CloseCase{5.2, true},
                                           CloseCase{30, true}));

TEST_F(TestSdkTest, AnInterstitialCanBeClosedAtOnceAndItsClickIsReported) {
    Start({100, 1.0, 5});
    _sdk->LoadInterstitial("it_1", {});
    Run(0.3);
    rec.Clear();
    _sdk->ShowInterstitial("it_1");
    Run(0.05);
    EXPECT_EQ(TextOf("TestAd/Countdown"), "You may close this advert");
    ASSERT_TRUE(AdHarness::Click("TestAd/ClickBtn"));
    // This press also shows that the click before it left the overlay open.
    ASSERT_TRUE(AdHarness::Click("TestAd/CloseBtn"));
    Run(0.05);
    // Closing early still reports the end of the video, and does so before the close.
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"i_show", "i_video", "i_click", "i_video_end", "i_close"}));
}

TEST_F(TestSdkTest, TheBannerIsAStripOfTheAskedSizeAtTheAskedEdge) {
    // A fixed screen size gives the edge checks known numbers: the bottom is at y = 960 and the
    // top at 0.
    eng::Platform::SetScreenSize({540, 960});
    Start({100, 1.0, 5});
    _sdk->LoadBanner("bn_1", 530, 88);
    // Asked for before the load is done. The request must not be remembered, or the banner would
    // appear by itself once loaded; it takes the second call to show it.
    _sdk->ShowBanner("bn_1", BannerPos::BOTTOM);
    Run(0.3);
    EXPECT_FALSE(_sdk->BannerVisible()) << "a banner not loaded yet is not shown";
    _sdk->ShowBanner("bn_1", BannerPos::BOTTOM);
    Run(0.05);
    ASSERT_TRUE(_sdk->BannerVisible());
    eng::GameObject* strip = eng::GameObject::Find("TestBanner/Strip");
    ASSERT_NE(strip, nullptr);
    auto box = strip->GetComponent<eng::RectTransform>()->ScreenRect();
    EXPECT_NEAR(box.Size().x, 530, 0.5);
    EXPECT_NEAR(box.Size().y, 88, 0.5);
    EXPECT_NEAR(box.max.y, 960, 0.5) << "at the bottom (pixels run downwards)";

    _sdk->ShowBanner("bn_1", BannerPos::TOP);
    Run(0.05);
    // Read through the same strip pointer as before: changing the edge moves the existing strip
    // and does not build another.
    box = strip->GetComponent<eng::RectTransform>()->ScreenRect();
    EXPECT_NEAR(box.min.y, 0, 0.5);
    ASSERT_TRUE(AdHarness::Click("TestBanner/Strip"));
    _sdk->HideBanner("bn_1");
    Run(0.05);
    // Hiding switches the strip off but keeps the object, which is why the pointer can still be
    // asked.
    EXPECT_FALSE(strip->ActiveInHierarchy());
    // One impression only: the early request counts for nothing, and neither moving the strip to
    // the top nor hiding it reports anything.
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"b_loaded", "b_impress", "b_click"}));
}

// A settings text and the three options it should give.
struct SettingsCase {
    const char* json;
    int loadMs;
    double fill;
    int rewardSeconds;
};
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.json; }

class TestSdkSettingsTest : public KitTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(TestSdkSettingsTest, SettingsOutOfRangeFallBack) {
    ScratchDir dir;
    ScratchDir::WriteBytes(dir / "s.json", GetParam().json);
    eng::Settings::Load(dir / "s.json");
    auto o = TestMediationSdk::Options::FromSettings();
    EXPECT_EQ(o.loadMs, GetParam().loadMs);
    EXPECT_DOUBLE_EQ(o.fill, GetParam().fill);
    EXPECT_EQ(o.rewardSeconds, GetParam().rewardSeconds);
}

// Missing values give the defaults of 1500 ms, 1.0 and 5 s, and values in range are taken as they
// are. A negative time or one of the wrong type falls back to its default, but fill is clamped to
// the range 0 to 1: 7 becomes 1.0 and -2 becomes 0.0, not the default.
INSTANTIATE_TEST_SUITE_P(
    Values, TestSdkSettingsTest,
    ::testing::Values(SettingsCase{"{}", 1500, 1.0, 5},
                      SettingsCase{R"({"ads": {"load_ms": 10, "fill": 0.25, "reward_seconds": 2}})", 10, 0.25, 2},
                      SettingsCase{R"({"ads": {"load_ms": -1, "fill": 7, "reward_seconds": -3}})", 1500, 1.0, 5},
                      SettingsCase{R"({"ads": {"load_ms": "soon", "fill": -2}})", 1500, 0.0, 5}));

TEST_F(TestSdkTest, HalfFillServesSomeLoadsAndFailsOthers) {
    Start({10, 0.5, 5});
    int ready = 0;
    for (int i = 0; i < 40; ++i) {
        _sdk->LoadRewardedVideo("rv_1", {});
        Run(0.05);
        // Adds 1 when the placement is ready after this load. A failed load has to leave it not
        // ready even after an earlier success, or the count would climb towards 40 and break the
        // upper bound.
        ready += _sdk->HasRewardedVideoReady("rv_1");
    }
    // Half of 40 loads is 20, with a standard deviation of about 3 for independent draws. The
    // accepted 6 to 34 is therefore wide enough that chance alone should hardly ever fail the
    // test, while a fill stuck at none or all still does.
    EXPECT_GT(ready, 5);
    EXPECT_LT(ready, 35);
}

}  // namespace
}  // namespace plinth_test
