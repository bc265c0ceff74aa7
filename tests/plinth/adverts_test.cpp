// The kit's advert controllers over the test mediation SDK, in fixed-step time.
#include <chrono>
#include <thread>

#include "PlinthKit.h"

namespace plinth_test {
namespace {

using testsdk::TestMediationSdk;

// The defaults suit most tests: a load takes 200 ms, about 13 steps of 16 ms, so RunFor(1) leaves
// it finished. Tests that need every load to fail pass a fill of 0.0.
TestMediationSdk::Options Quick(int loadMs = 200, double fill = 1.0, int rewardSeconds = 3) {
    return TestMediationSdk::Options{loadMs, fill, rewardSeconds};
}

class AdvertsTest : public KitTest {};

struct PlacementCase {
    const char* id;
    bool on;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlacementCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << '"' << c.id << '"'; }

class RewardPlacementTest : public KitTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(RewardPlacementTest, AnIdShorterThanFourCharactersSwitchesRewardedVideosOff) {
    AdHarness ads(Quick());
    PlinthConfig config = AdConfig();
    config.rewardPlacementId = GetParam().id;
    ads.Start(config);
    bool everReady = false;
    // 40 * 62 = 2480 frames of 16 ms are 39.68 s of game time. That runs past the reload at about
    // 31 s, so a placement that is off must also stay off when the reload comes round.
    for (int i = 0; i < 40 * 62; ++i) {
        ads.Frame();
        // The flag latches, so an advert that was ready for a single frame still counts.
        everReady = everReady || PlinthAd::HasReward();
    }
    EXPECT_EQ(everReady, GetParam().on);
    EXPECT_EQ(ads.Sdk().LoadRequests(GetParam().id) > 0, GetParam().on);
    // The other formats do not depend on it.
    EXPECT_TRUE(PlinthAd::HasInterstitial());
}

// "abc" and "abcd" stand on either side of the limit: three characters switch the format off, four
// leave it on.
INSTANTIATE_TEST_SUITE_P(Ids, RewardPlacementTest,
                         ::testing::Values(PlacementCase{"", false}, PlacementCase{"abc", false},
                                           PlacementCase{"abcd", true}));

TEST_F(AdvertsTest, NoMediationAppIdLeavesEveryFormatOff) {
    AdHarness ads(Quick());
    PlinthConfig config = AdConfig();
    config.mediationAppId = "";
    ads.Start(config);
    // Five seconds are many times the 200 ms load, so the zero counts below cannot come from
    // looking too early.
    ads.RunFor(5);
    EXPECT_FALSE(ads.Sdk().Initialised());
    EXPECT_FALSE(PlinthAd::HasReward());
    EXPECT_FALSE(PlinthAd::HasInterstitial());
    EXPECT_EQ(ads.Sdk().LoadRequests("bn_0001"), 0);
}

TEST_F(AdvertsTest, StartSetsTheChannelAndLoadsEachFormatOnTheFirstFrame) {
    AdHarness ads(Quick());
    ads.Start();
    EXPECT_EQ(ads.Sdk().Channel(), "global");
    EXPECT_EQ(ads.Sdk().LoadRequests("bn_0001"), 1) << "the banner loads at once";
    // Start asked only for the banner. The rewarded video and the interstitial are asked for by
    // the advert step that this frame runs, and 200 ms have not passed yet, so all three still
    // read LOADING.
    ads.Frame();
    EXPECT_EQ(ads.Sdk().LoadRequests("rv_0001"), 1);
    EXPECT_EQ(ads.Sdk().LoadRequests("it_0001"), 1);
    EXPECT_EQ(ads.Sdk().LoadRequests("bn_0001"), 1) << "a banner that is loading is not asked again";
    EXPECT_EQ(PlinthAd::GetLoadingStatusSummary(),
              (std::map<std::string, std::string>{{"reward", "LOADING"}, {"inter", "LOADING"}, {"banner", "LOADING"}}));
    ads.RunFor(0.5);
    EXPECT_TRUE(PlinthAd::HasReward());
    EXPECT_TRUE(PlinthAd::HasInterstitial());
    EXPECT_EQ(PlinthAd::GetLoadingStatusSummary(),
              (std::map<std::string, std::string>{{"reward", "SUCCESS"}, {"inter", "SUCCESS"}, {"banner", "SUCCESS"}}));
}

// The counts bracket each reload round: one request at 30.5 s, two at 31.5 s and three at 62.5 s.
// Changing the reload period means moving all three waits.
TEST_F(AdvertsTest, AFailedLoadIsAskedAgainByTheThirtySecondReloadNotSooner) {
    AdHarness ads(Quick(100, 0.0));
    ads.Start();
    ads.RunFor(30.5);
    EXPECT_EQ(ads.Sdk().LoadRequests("rv_0001"), 1);
    EXPECT_EQ(PlinthAd::GetLoadingStatusSummary()["reward"], "FAILED");
    ads.RunFor(1.0);  // past 31 s
    EXPECT_EQ(ads.Sdk().LoadRequests("rv_0001"), 2);
    EXPECT_EQ(ads.Sdk().LoadRequests("it_0001"), 2);
    EXPECT_EQ(ads.Sdk().LoadRequests("bn_0001"), 2);
    ads.RunFor(31.0);
    EXPECT_EQ(ads.Sdk().LoadRequests("rv_0001"), 3);
}

TEST_F(AdvertsTest, TheReloadSkipsARewardedVideoThatIsPlaying) {
    // The countdown of 1000 s is still far from over after the 71 s this test runs, so the video
    // stays on screen through both reload rounds.
    AdHarness ads(Quick(200, 1.0, 1000));
    ads.Start();
    ads.RunFor(1);
    ASSERT_TRUE(PlinthAd::HasReward());
    PlinthAd::ShowReward("ShuffleProp");
    ads.RunFor(0.1);
    ASSERT_EQ(ads.listener.Names(), std::vector<std::string>{"start"});
    EXPECT_TRUE(ads.Adapter().rewardCon.isPlaying);
    EXPECT_FALSE(PlinthAd::HasReward());
    ads.RunFor(70);  // two reload rounds
    EXPECT_EQ(ads.Sdk().LoadRequests("rv_0001"), 1);
    EXPECT_TRUE(ads.Sdk().Showing());
}

TEST_F(AdvertsTest, ClosingARewardedVideoAsksForTheNextOneBeforeTheGameHearsOfIt) {
    AdHarness ads(Quick());
    ads.Start();
    ads.RunFor(1);
    // The three starting values are the opposite of what is expected, so the checks at the end
    // fail if onClosed never runs.
    int loadsAtClose = -1;
    LoadingStatus statusAtClose = LoadingStatus::UNKNOW;
    bool playingAtClose = true;
    // The state is captured inside the game's callback because only there can the order be seen. A
    // frame later the request would be there whichever came first.
    ads.listener.onClosed = [&] {
        loadsAtClose = ads.Sdk().LoadRequests("rv_0001");
        statusAtClose = ads.Adapter().rewardCon.status;
        playingAtClose = ads.Adapter().rewardCon.isPlaying;
    };
    PlinthAd::ShowReward("DoubleProp");
    ads.RunFor(3.5);
    ASSERT_TRUE(AdHarness::Click("TestAd/CloseBtn"));
    ads.RunFor(0.1);
    ASSERT_EQ(ads.listener.Names(), (std::vector<std::string>{"start", "closed"}));
    EXPECT_TRUE(ads.listener.calls[1].isReward);
    EXPECT_EQ(ads.listener.calls[1].adEntry, "DoubleProp");
    // The first request came from the start and the second from the close, and it is already
    // LOADING when the game is told.
    EXPECT_EQ(loadsAtClose, 2);
    EXPECT_EQ(statusAtClose, LoadingStatus::LOADING);
    EXPECT_FALSE(playingAtClose);
}

// The behaviour the rewarded video and the interstitial share, run over both.
struct FullScreenCase {
    const char* name;
    const char* placement;
    // Plain function pointers are enough, since the lambdas in the table capture nothing.
    bool (*ready)();
    void (*show)(const std::string& adEntry);
    // Returns the shared base by reference so that one test body can drive either format. The
    // lambdas must spell out that return type: a deduced one would be a copy and would not convert
    // to this pointer.
    FullScreenAdController& (*controller)(MediationAdapter& adapter);
    // This and the next field hold the names RecordingListener writes down, so they must match its
    // strings exactly.
    const char* started;
    const char* closed;
    const char* notReady;  // what the game hears of a show with nothing loaded, if anything
    double closeAfter;  // seconds on screen before the close button is pressed
    bool rewarded;      // what the close reports
};
void PrintTo(const FullScreenCase& c, std::ostream* os) { *os << c.name; }

// The interstitial closes after 0.5 s and expects no reward. The rewarded video needs 3.5 s to get
// past the 3 s countdown the test gives it.
const FullScreenCase FullScreenCases[] = {
    {"rewarded", "rv_0001", [] { return PlinthAd::HasReward(); },
     [](const std::string& e) { PlinthAd::ShowReward(e); },
     [](MediationAdapter& a) -> FullScreenAdController& { return a.rewardCon; }, "start", "closed", "fail", 3.5, true},
    {"interstitial", "it_0001", [] { return PlinthAd::HasInterstitial(); },
     [](const std::string& e) { PlinthAd::ShowInterstitial(e); },
     [](MediationAdapter& a) -> FullScreenAdController& { return a.interCon; }, "inter_show", "inter_close", nullptr,
     0.5, false},
};

class FullScreenTest : public KitTest, public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(FullScreenTest, LoadsShowsClosesAndAsksForTheNextOne) {
    const FullScreenCase& c = GetParam();
    AdHarness ads(Quick(200, 1.0, 3));
    ads.Start();
    FullScreenAdController& controller = c.controller(ads.Adapter());
    EXPECT_FALSE(c.ready()) << "nothing is loaded before the first frame";
    ads.RunFor(1);
    ASSERT_TRUE(c.ready());
    EXPECT_EQ(controller.status, LoadingStatus::SUCCESS);

    c.show("Entry_" + std::string(c.name));
    // 0.1 s is seven frames, more than the two a callback needs to get from the SDK to the game.
    ads.RunFor(0.1);
    ASSERT_EQ(ads.listener.Names(), std::vector<std::string>{c.started});
    EXPECT_EQ(ads.listener.calls[0].adEntry, "Entry_" + std::string(c.name));
    EXPECT_TRUE(controller.isPlaying);
    EXPECT_FALSE(c.ready()) << "the advert on screen is used up";

    ads.RunFor(c.closeAfter);
    ASSERT_TRUE(AdHarness::Click("TestAd/CloseBtn"));
    ads.RunFor(0.1);
    ASSERT_EQ(ads.listener.Names(), (std::vector<std::string>{c.started, c.closed}));
    EXPECT_EQ(ads.listener.calls[1].adEntry, "Entry_" + std::string(c.name));
    EXPECT_EQ(ads.listener.calls[1].isReward, c.rewarded);
    EXPECT_FALSE(controller.isPlaying);
    EXPECT_EQ(ads.Sdk().LoadRequests(c.placement), 2) << "the close asks for the next advert";
    // The second load takes 200 ms like the first, so half a second is enough for it to land.
    ads.RunFor(0.5);
    EXPECT_TRUE(c.ready());
}

TEST_P(FullScreenTest, AFailedLoadIsNotReadyAndIsRetriedByTheReload) {
    const FullScreenCase& c = GetParam();
    AdHarness ads(Quick(100, 0.0));
    ads.Start();
    FullScreenAdController& controller = c.controller(ads.Adapter());
    ads.RunFor(1);
    EXPECT_EQ(controller.status, LoadingStatus::FAILED);
    EXPECT_FALSE(c.ready());
    // Only the rewarded video tells the game that there was nothing to show; the interstitial
    // stays silent.
    c.show("Nothing");
    ads.RunFor(0.5);
    // A null notReady has to be turned into an empty list here, because a std::string must not be
    // built from a null pointer.
    EXPECT_EQ(ads.listener.Names(), c.notReady ? std::vector<std::string>{c.notReady} : std::vector<std::string>{})
        << "showing an advert that did not load shows nothing";
    EXPECT_FALSE(controller.isPlaying);
    // The total is now 32.5 s, which takes in the first reload round and not the second, hence
    // exactly two requests.
    ads.RunFor(31);
    EXPECT_EQ(ads.Sdk().LoadRequests(c.placement), 2);
}

// The case name becomes the end of the test's name, as in Formats/FullScreenTest.<test>/rewarded.
// GoogleTest wants these unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Formats, FullScreenTest, ::testing::ValuesIn(FullScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdvertsTest, OnlyARewardedVideoWatchedPastItsCountdownEarnsTheReward) {
    struct Case {
        double watched;
        bool rewarded;
    };
    // With a 3 s countdown, 2.5 s falls just short of it and 3.5 s is just past it.
    for (const Case c : {Case{0.5, false}, Case{2.5, false}, Case{3.5, true}}) {
        SCOPED_TRACE(c.watched);
        // SetUp runs once for the whole test, so each pass resets the kit itself. The harness of
        // the previous pass is gone by then and does not unregister its listener, so this must
        // come before any frame runs.
        Fresh();
        AdHarness ads(Quick(200, 1.0, 3));
        ads.Start();
        ads.RunFor(1);
        ASSERT_TRUE(PlinthAd::HasReward());
        PlinthAd::ShowReward("MultipleProp");
        ads.RunFor(c.watched);
        ASSERT_TRUE(AdHarness::Click("TestAd/CloseBtn"));
        ads.RunFor(0.1);
        ASSERT_EQ(ads.listener.Names(), (std::vector<std::string>{"start", "closed"}));
        EXPECT_EQ(ads.listener.calls[1].isReward, c.rewarded);
    }
}

TEST_F(AdvertsTest, ABannerAskedForBeforeItLoadedShowsOnceLoadedAtTheLastAskedPosition) {
    // A load of 1000 ms leaves room to ask twice before it ends: nothing is visible after 0.9 s,
    // and the banner is there after 1.2 s.
    AdHarness ads(Quick(1000));
    ads.Start();
    PlinthAd::ShowBanner(BannerPos::BOTTOM);
    PlinthAd::ShowBanner(BannerPos::TOP);
    ads.RunFor(0.9);
    EXPECT_FALSE(ads.Sdk().BannerVisible());
    ads.RunFor(0.3);
    ASSERT_TRUE(ads.Sdk().BannerVisible());
    EXPECT_EQ(ads.Sdk().BannerPosition(), BannerPos::TOP);
    EXPECT_EQ(ads.Sdk().BannerSize(), (eng::Int2{1070, 178}));
    // HideBanner below only takes the banner out of view and it can be shown again; RemoveBanner
    // also destroys this object.
    ASSERT_NE(eng::GameObject::Find("TestBanner"), nullptr);
    EXPECT_TRUE(ads.Adapter().BannerShown());
    EXPECT_EQ(ads.listener.Names(), std::vector<std::string>{"impress"});

    PlinthAd::HideBanner();
    ads.Frame();
    EXPECT_FALSE(ads.Sdk().BannerVisible());
    EXPECT_FALSE(ads.Adapter().BannerShown());
    PlinthAd::ShowBanner(BannerPos::BOTTOM);
    ads.Frame();
    EXPECT_TRUE(ads.Sdk().BannerVisible()) << "shown again after its first impression";
}

TEST_F(AdvertsTest, ABannerSizeThatIsNotPositiveTakesTheScreensDefault) {
    // A configuration made in code (the loader's) skips the file's checks.
    AdHarness ads(Quick());
    PlinthConfig config = AdConfig();
    config.bannerWidth = -3;
    config.bannerHeight = 0;
    ads.Start(config);
    // The size is already settled by Start, before any frame. It equals AdConfig's numbers, but
    // those are overwritten above, so here it comes from the default for the 1080 × 1920 screen
    // that Fresh sets.
    EXPECT_EQ(ads.Sdk().BannerSize(), (eng::Int2{1070, 178}));
}

TEST_F(AdvertsTest, ARemovedBannerIsFetchedAgainByTheReload) {
    AdHarness ads(Quick());
    ads.Start();
    ads.RunFor(1);
    PlinthAd::ShowBanner(BannerPos::BOTTOM);
    ads.Frame();
    ASSERT_TRUE(ads.Sdk().BannerVisible());
    PlinthAd::RemoveBanner();
    ads.Frame();
    EXPECT_FALSE(ads.Sdk().BannerVisible());
    EXPECT_EQ(eng::GameObject::Find("TestBanner"), nullptr);
    // About 32 s have run in all, so one reload round has passed. The second request is that
    // round's doing, since removing the banner leaves nothing loaded.
    ads.RunFor(31);
    EXPECT_EQ(ads.Sdk().LoadRequests("bn_0001"), 2);
}

TEST_F(AdvertsTest, CallbacksReachTheGameOneFrameLaterOnTheMainThreadInArrivalOrder) {
    AdHarness ads(Quick());
    ads.Start();
    const std::thread::id main = std::this_thread::get_id();
    // The test calls the SDK-facing listeners directly, with no advert shown. That is why the
    // entries, which otherwise come with a show, are set by hand below.
    auto& reward = ads.Adapter().rewardCon.listenerImpl;
    auto& inter = ads.Adapter().interCon.listenerImpl;
    ads.Adapter().rewardCon.SetAdEntry("FilterProp");
    ads.Adapter().interCon.SetAdEntry("AdPlace_Inst");
    AdCallbackInfo info = TestMediationSdk::TestInfo("rv_0001");
    std::thread sdkThread([&] {
        reward.onRewardedVideoAdPlayStart("rv_0001", info);
        inter.onInterstitialAdShow("it_0001", info);
        reward.onRewardedVideoAdPlayClicked("rv_0001", info);
        reward.onRewardedVideoAdPlayClosed("rv_0001", false, info);
        inter.onInterstitialAdClose("it_0001", info);
    });
    // Joining before the first frame puts all five calls in the queue in a known order, so the
    // frame counts below do not depend on thread timing.
    sdkThread.join();
    // The close has been called by now as well, yet the flag is still set: the start raises it on
    // the SDK's thread, while the close lowers it only when it is handled in a later frame.
    EXPECT_TRUE(ads.Adapter().rewardCon.isPlaying) << "the status changes in the callback itself";
    ads.Frame();
    EXPECT_TRUE(ads.listener.calls.empty());
    ads.Frame();
    ASSERT_EQ(ads.listener.Names(),
              (std::vector<std::string>{"start", "inter_show", "clicked", "closed", "inter_close"}));
    for (const Call& c : ads.listener.calls) {
        EXPECT_EQ(c.thread, main);
        // The whole queue is delivered in a single frame, not one call per frame.
        EXPECT_EQ(c.frame, ads.listener.calls[0].frame);
    }
    EXPECT_EQ(ads.listener.calls[0].adEntry, "FilterProp");
    EXPECT_EQ(ads.listener.calls[1].adEntry, "AdPlace_Inst");
    EXPECT_FALSE(ads.Adapter().rewardCon.isPlaying);
}

TEST_F(AdvertsTest, ARewardedPlayFailureReachesTheGameAndLeavesThePlayingStateAlone) {
    AdHarness ads(Quick());
    ads.Start();
    auto& reward = ads.Adapter().rewardCon.listenerImpl;
    ads.Adapter().rewardCon.SetAdEntry("ShuffleProp");
    // Set by hand because no video was shown. With the flag at false the last check could not tell
    // whether the failure had touched it.
    ads.Adapter().rewardCon.isPlaying = true;
    reward.onRewardedVideoAdPlayFail("rv_0001", AdError{"9", "broken"});
    // Two frames, because a callback reaches the game one frame later than the next.
    ads.Frame();
    ads.Frame();
    EXPECT_EQ(ads.listener.Names(), std::vector<std::string>{"fail"});
    EXPECT_TRUE(ads.Adapter().rewardCon.isPlaying);
}

TEST_F(AdvertsTest, ALoadSkippedWithoutANetworkIsAskedAgainWhenItReturns) {
    AdHarness ads(Quick());
    // This has to precede Start, which would otherwise ask for the banner at once.
    eng::Platform::SetNetworkReachable(false);
    ads.Start();
    ads.RunFor(10);
    EXPECT_EQ(ads.Sdk().LoadRequests("rv_0001"), 0);
    EXPECT_EQ(ads.Sdk().LoadRequests("bn_0001"), 0);
    eng::Platform::SetNetworkReachable(true);
    // 10 s and 22 s make 32 s, past the first reload and well before the second, so each placement
    // is asked for exactly once.
    ads.RunFor(22);
    EXPECT_EQ(ads.Sdk().LoadRequests("rv_0001"), 1);
    EXPECT_EQ(ads.Sdk().LoadRequests("bn_0001"), 1);
}

// In real time the test SDK does not wait for its thread, as a vendor's would not: its callbacks
// race the main thread's frames (the run that ThreadSanitizer watches).
TEST_F(AdvertsTest, InRealTimeTheSdkThreadRacesTheMainThreadAndNothingIsLost) {
    // Leaves fixed-step mode for this test only; Fresh sets the step back to 16 ms in TearDown.
    eng::Time().fixedStepMs = 0;
    AdHarness ads(Quick(0, 1.0, 0));
    ads.Start();
    // Runs frames until the condition holds or 20 s of real time are up. The condition is
    // evaluated once more for the result, so it must be free of side effects.
    auto until = [&](auto done) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            ads.Frame();
            // What the game and the dump read every frame while callbacks land.
            (void)PlinthAd::GetLoadingStatusSummary();
            (void)PlinthAd::Describe();
            std::this_thread::yield();
        }
        return done();
    };
    PlinthAd::ShowBanner(BannerPos::BOTTOM);
    // Each round after the first depends on the load that the previous close asked for, so a lost
    // callback shows up as a wait that runs out.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(until([] { return PlinthAd::HasReward(); })) << "round " << round;
        PlinthAd::ShowReward("ShuffleProp");
        size_t before = ads.listener.calls.size();
        ASSERT_TRUE(until([&] { return ads.listener.calls.size() > before; }));
        ASSERT_TRUE(AdHarness::Click("TestAd/CloseBtn"));
        ASSERT_TRUE(until([&] { return ads.listener.calls.back().what == "closed"; }));
    }
    ASSERT_TRUE(until([&] { return ads.Sdk().BannerVisible(); }));
    size_t closed = 0;
    for (const Call& call : ads.listener.calls) closed += call.what == "closed";
    // One close per round: fewer means a callback was lost, more means one was delivered twice.
    EXPECT_EQ(closed, 5u);
}

}  // namespace
}  // namespace plinth_test
