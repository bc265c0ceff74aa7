// The center's core through its public operations: start-up, opening, events, adverts, cash and
// day counting. The rules are handed over directly; the network is covered by the protocol tests.
#include <gtest/gtest.h>

#include <climits>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ZavFakeHost.h"
#include "ZavSampleAnswer.h"
#include "ZavServers.h"
#include "ZavTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/ScratchDir.h"
#include "zav/ZavSdk.h"

using namespace ZavNS;
using A = ZavAchievementManager;

namespace {

// Base for the tests below. The center keeps its instance and status in static members, so tests
// could affect one another. SetUp therefore clears the stored preferences, the cached rules and
// the server address, and TearDown destroys the center objects a test made.
class ZavSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        zavtest::UseScratchData();
        zavtest::ClearZavPrefs();
        // Rules left on disk by another test could otherwise be picked up by a test that goes
        // through Init.
        std::filesystem::remove_all(zavtest::DataFile("zav_config.dat"));
        ::unsetenv("LINKFALL_CENTER_URL");
    }
    void TearDown() override {
        _objects.DestroyAll();
        // The frames run after the objects are gone but before the preferences are cleared, so
        // anything those frames still store is wiped too.
        zavtest::RunFrames(2);
        zavtest::ClearZavPrefs();
        // The debug flag is static and outlives the objects, so a test that turned it on would
        // change the log lines of later tests.
        ZavBase::SetDebug(false);
    }
    // A center opened with `answer` (the sample rules unless given).
    ZavSdk& Opened(const std::string& answer = zavtest::SampleAnswerText()) {
        // Feeds parsed rules straight to LoadConfigFinish, so no request is needed. The host and
        // both callbacks must be in place first, because LoadConfigFinish is what calls them. The
        // returned reference is good until DestroyAll.
        ZavSdk& sdk = _objects.Make();
        _host.Wire();
        sdk.openZavSuccess = _host.Success();
        sdk.openZavFail = _host.Fail();
        sdk.LoadConfigFinish(ZavConfig::Parse(answer));
        return sdk;
    }

    zavtest::SdkObjects _objects;
    zavtest::FakeHost _host;
};

// The first object keeps the static instance and the second marks itself destroyed. Once both are
// gone, the static accessor must return null and not reach through a dead instance.
TEST_F(ZavSdkTest, ASecondObjectDestroysItself) {
    eng::log::Capture capture;
    ZavSdk& first = _objects.Make();
    ZavSdk& second = _objects.Make();
    EXPECT_EQ(ZavSdk::instance, &first);
    EXPECT_TRUE(second.gameObject().Destroyed());
    EXPECT_TRUE(capture.Contains("zav:zav:object exists!"));
    EXPECT_EQ(ZavSdk::GetAchievementManager(), first.achievementManager.get());
    _objects.DestroyAll();
    EXPECT_EQ(ZavSdk::instance, nullptr);
    EXPECT_EQ(ZavSdk::GetAchievementManager(), nullptr);
}

TEST_F(ZavSdkTest, ActiveDayCountsDistinctServerDaysAndResetsTodaysCounters) {
    ZavSdk& sdk = _objects.Make();
    A& a = *sdk.achievementManager;
    sdk.ActiveDay("2024-05-01");
    EXPECT_EQ(a.GetAchievement(A::kActiveDay), 1);
    EXPECT_EQ(a.GetAchievementText(A::kLastDate, ""), "2024-05-01");

    // Values other than zero let the test tell a kept counter from a reset one. Repeating the same
    // date must keep them, and a new date must clear them.
    a.SetAchievement(A::kTodayGetCashNumber, 3).SetAchievement(A::kTodayShowAdNumber, 4);
    sdk.ActiveDay("2024-05-01");
    EXPECT_EQ(a.GetAchievement(A::kActiveDay), 1);
    EXPECT_EQ(a.GetAchievement(A::kTodayGetCashNumber), 3);

    // Skipping from the 1st to the 3rd adds one, not two: days with activity are counted, not days
    // elapsed.
    sdk.ActiveDay("2024-05-03");
    EXPECT_EQ(a.GetAchievement(A::kActiveDay), 2);
    EXPECT_EQ(a.GetAchievementText(A::kLastDate, ""), "2024-05-03");
    EXPECT_EQ(a.GetAchievement(A::kTodayGetCashNumber), 0);
    EXPECT_EQ(a.GetAchievement(A::kTodayShowAdNumber), 0);
    // The test never saves by itself, so this holds only if ActiveDay writes its changes out.
    EXPECT_FALSE(eng::PreferenceStore::Main().HasUnsavedChanges());
}

TEST_F(ZavSdkTest, OpeningHandsTheConfigToTheHostThenOpensThenReports) {
    ZavSdk& sdk = Opened();
    EXPECT_EQ(ZavSdk::zavStatus, ZavStatus::ZAV_OPEN);
    EXPECT_EQ(_host.openCalls, 1);
    // The host records the status inside each callback. Not yet open here and ZAV_OPEN at success
    // together prove the order: host first, then the status change, then the success report.
    EXPECT_NE(_host.statusAtOpen, ZavStatus::ZAV_OPEN);
    EXPECT_EQ(_host.callbackManager, sdk.zavCallbackManager.get());
    EXPECT_EQ(_host.successCalls, 1);
    EXPECT_EQ(_host.statusAtSuccess, ZavStatus::ZAV_OPEN);
    EXPECT_EQ(_host.successConfig, sdk.zavConfig);
    EXPECT_TRUE(_host.failMessages.empty());
    ASSERT_TRUE(_host.Event("zav_open"));
    EXPECT_EQ(*_host.Event("zav_open"), (ZavSdk::StringMap{{"zav_sdk_version", "v0.0.4"}, {"is_open", "1"}}));
    ASSERT_TRUE(_host.Event("zav_status"));
    // The event map holds only strings, so this value is JSON packed as text and has to be parsed
    // again.
    eng::Json archieves = eng::Json::parse(_host.Event("zav_status")->at("archieves"));
    EXPECT_TRUE(archieves.is_object());
}

TEST_F(ZavSdkTest, UnusableOrRefusedRulesCloseTheCenterCleanly) {
    // Replaces one value of the sample rules at a JSON pointer, so each case differs from rules
    // that do open in just that place.
    auto with = [](const char* pointer, eng::Json value) {
        eng::Json answer = zavtest::SampleAnswer();
        answer[eng::Json::json_pointer(pointer)] = std::move(value);
        return answer.dump();
    };
    struct Case {
        const char* what;
        std::string answer;  // empty: no config at all
        const char* isOpen;  // the "zav_open" event's value, null when none is sent
    };
    // The reported is_open follows the server's answer, not the outcome. Rules without items send
    // "1" and still end in ZAV_CLOSE; only the refused answer sends "0", and with no config
    // nothing is sent.
    const Case cases[] = {
        {"no rules", "", nullptr},
        {"refused", zavtest::ClosedAnswerText(), "0"},
        {"no items", with("/data/items", eng::Json::array()), "1"},
        {"no tiers", with("/data/cash_rule/params", eng::Json::array()), "1"},
        {"no usable tier", with("/data/cash_rule/params", {"x", "30000000,0,1"}), "1"},
        {"param not decimal", with("/data/pop_rules/2/param", "one"), "1"},
        {"limit param not decimal", with("/data/pop_rules/0/param", "8 0"), "1"},
    };
    for (const Case& c : cases) {
        // A fresh host starts each case with no calls or messages, so the exact counts below
        // belong to this case alone.
        _host = zavtest::FakeHost();
        ZavSdk& sdk = _objects.Make();
        _host.Wire();
        sdk.openZavSuccess = _host.Success();
        sdk.openZavFail = _host.Fail();
        sdk.LoadConfigFinish(c.answer.empty() ? nullptr : ZavConfig::Parse(c.answer));
        EXPECT_EQ(ZavSdk::zavStatus, ZavStatus::ZAV_CLOSE) << c.what;
        EXPECT_EQ(_host.failMessages, std::vector<std::string>{"did not pass the rule"}) << c.what;
        EXPECT_EQ(_host.openCalls, 0) << c.what;
        EXPECT_EQ(_host.successCalls, 0) << c.what;
        EXPECT_FALSE(sdk.zavPopManager) << c.what;
        if (c.isOpen)
            EXPECT_EQ(_host.Event("zav_open")->at("is_open"), c.isOpen) << c.what;
        else
            EXPECT_FALSE(_host.Event("zav_open")) << c.what;
        // A closed center ignores every event.
        ZavSdk::ShowCollectWithEvent("FreePP");
        // Even an advert reported as watched must neither reach the host nor raise the counter.
        ZavSdk::CollectAdFinish(true);
        EXPECT_TRUE(_host.shown.empty()) << c.what;
        EXPECT_TRUE(_host.adFinished.empty()) << c.what;
        EXPECT_EQ(sdk.achievementManager->GetAchievement(A::kShowAdNumber), 0) << c.what;
        // Needed before the next round: while an instance exists, a newly made object would
        // destroy itself.
        _objects.DestroyAll();
    }
}

// Of five events two are shown. FreePP and the first Repeat pass, the second Repeat is stopped by
// its interval, BigNumber by its rate, and Nothing has no rule of that name.
TEST_F(ZavSdkTest, EventsShowOnlyWhatTheRulesAllow) {
    eng::log::Capture capture;
    Opened();
    ZavSdk::ShowCollectWithEvent("FreePP");
    ZavSdk::ShowCollectWithEvent("Repeat");
    ZavSdk::ShowCollectWithEvent("Repeat");
    ZavSdk::ShowCollectWithEvent("BigNumber");
    ZavSdk::ShowCollectWithEvent("Nothing");
    ASSERT_EQ(_host.shown.size(), 2u);
    EXPECT_EQ(_host.shown[0].name, "FreePP");
    EXPECT_EQ(_host.shown[0].result.pickCondition, PickCondition::direct);
    // The value is checked as a range, 50 included and 120 excluded.
    EXPECT_GE(_host.shown[0].result.value, 50);
    EXPECT_LT(_host.shown[0].result.value, 120);
    EXPECT_EQ(_host.shown[1].name, "Repeat");
    EXPECT_EQ(_host.shown[1].result.pickCondition, PickCondition::ad);
    EXPECT_TRUE(capture.Contains("zav:event Repeat can't show as the poprule block.besause block by interval 1"));
    EXPECT_TRUE(capture.Contains("zav:event BigNumber can't show as the poprule block.besause block by rate "));
    EXPECT_TRUE(capture.Contains("zav:event Nothing can't show as the poprule block.besause not found this event pop manager"));
}

TEST_F(ZavSdkTest, CollectingCountsAndTheDailyLimitFollows) {
    ZavSdk& sdk = Opened();
    A& a = *sdk.achievementManager;
    // SetUp cleared the balance, so 75 and 25 give exactly 100, with two collects counted both in
    // total and for today.
    sdk.zavCallbackManager->CollectCash(75);
    sdk.zavCallbackManager->CollectCash(25);
    EXPECT_EQ(a.GetCash(), 100);
    EXPECT_EQ(a.GetAchievement(A::kGetCashNumber), 2);
    EXPECT_EQ(a.GetAchievement(A::kTodayGetCashNumber), 2);
    EXPECT_FALSE(eng::PreferenceStore::Main().HasUnsavedChanges());

    eng::log::Capture capture;
    sdk.ActiveDay("2998-12-31");
    // Must follow ActiveDay, since a new date would set the counter back to zero. At 80 the limit
    // is already reached: the block comes at equality, not one past it.
    a.SetAchievement(A::kTodayGetCashNumber, 80);
    ZavSdk::ShowCollectWithEvent("FreePP");
    EXPECT_TRUE(_host.shown.empty());
    EXPECT_TRUE(capture.Contains("block by GlobalDateLimit 80 80"));
    sdk.ActiveDay("2999-01-01");  // a new day lifts the limit
    ZavSdk::ShowCollectWithEvent("FreePP");
    EXPECT_EQ(_host.shown.size(), 1u);
}

TEST_F(ZavSdkTest, AdvertsAreRequestedThroughTheHostAndCountedOnlyWhenWatched) {
    ZavSdk& sdk = Opened();
    A& a = *sdk.achievementManager;
    // Asking for an advert only passes the event name to the host. The counters move later, in
    // CollectAdFinish, and only when it is given true.
    sdk.zavCallbackManager->TryToPlayAd("Repeat");
    EXPECT_EQ(_host.adRequests, std::vector<std::string>{"Repeat"});
    ZavSdk::CollectAdFinish(false);
    EXPECT_EQ(a.GetAchievement(A::kShowAdNumber), 0);
    ZavSdk::CollectAdFinish(true);
    EXPECT_EQ(a.GetAchievement(A::kShowAdNumber), 1);
    EXPECT_EQ(a.GetAchievement(A::kTodayShowAdNumber), 1);
    // The host hears of both outcomes, including the advert that was not counted.
    EXPECT_EQ(_host.adFinished, (std::vector<bool>{false, true}));

    sdk.showRewardAdDelegate = nullptr;
    sdk.zavCallbackManager->TryToPlayAd("Combo");  // no delegate: nothing happens
    EXPECT_EQ(_host.adRequests.size(), 1u);
}

TEST_F(ZavSdkTest, InitRunsOnceAndWithoutAnObjectReportsFailure) {
    zavtest::FakeHost lonely;
    // With no object there is nothing to start, so the failure callback runs during the call. A
    // separate host keeps this message out of the counts checked later.
    ZavSdk::Init(InitInfo{}, lonely.Success(), lonely.Fail());
    EXPECT_EQ(lonely.failMessages, std::vector<std::string>{"did not pass the rule"});

    ::setenv("LINKFALL_CENTER_URL", ("http://127.0.0.1:" + std::to_string(zavtest::ClosedPort())).c_str(), 1);
    ZavSdk& sdk = _objects.Make();
    ZavSdk::Init(InitInfo{"game", "", "1", "dev", ""}, _host.Success(), _host.Fail());
    EXPECT_EQ(ZavSdk::zavStatus, ZavStatus::INITING);
    EXPECT_TRUE(sdk.hasInit);
    // Ignored as a whole: the first game id stays, and the single failure message below shows that
    // this call reported nothing of its own.
    ZavSdk::Init(InitInfo{"other", "", "2", "dev2", ""}, _host.Success(), _host.Fail());
    EXPECT_EQ(ZavSdk::GetInitInfo().gameId, "game");
    // An unreachable server: three failed tries 10 s apart, then closed.
    ASSERT_TRUE(zavtest::RunUntil([] { return ZavSdk::zavStatus == ZavStatus::ZAV_CLOSE; }));
    EXPECT_EQ(_host.failMessages, std::vector<std::string>{"did not pass the rule"});
    // Three tries have two waits between them, 2 x 10 s, hence 20 as the lower bound.
    EXPECT_GE(eng::Time().time, 20.0);
    ::unsetenv("LINKFALL_CENTER_URL");
}

TEST_F(ZavSdkTest, WithoutAServerTheCenterIsOffAtOnceAsksNothingAndReportsNoFailure) {
    // Rules cached by an earlier run with a server are not a reason to open without one.
    ScratchDir::WriteBytes(zavtest::DataFile("zav_config.dat"), zavtest::SampleAnswerText());
    ZavBase::SetDebug(true);
    eng::log::Capture capture;
    _objects.Make();
    // The highest number of active requests is kept across samples taken before Init, right after
    // it and after every frame, so one that has ended by the final check still counts.
    size_t sent = eng::HttpClient::Main().ActiveCount();
    ZavSdk::Init(InitInfo{"game", "", "1", "dev", ""}, _host.Success(), _host.Fail());
    sent = std::max(sent, eng::HttpClient::Main().ActiveCount());
    EXPECT_EQ(ZavSdk::zavStatus, ZavStatus::ZAV_CLOSE);
    EXPECT_EQ(_host.failMessages, std::vector<std::string>{"did not pass the rule"});
    // 400 frames for 40 s means 0.1 s a frame.
    for (int i = 0; i < 400; ++i) {  // 40 s: longer than every retry wait
        zavtest::Frame();
        sent = std::max(sent, eng::HttpClient::Main().ActiveCount());
    }
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(_host.openCalls, 0);
    int off = 0;
    for (size_t i = 0; i < capture.Lines().size(); ++i) {
        // The host does get its failure callback, but the log must hold nothing above plain
        // information, because running without a server is a normal state.
        EXPECT_EQ(capture.Levels()[i], eng::log::Level::Info) << capture.Lines()[i];
        // The comparison adds 0 or 1 per line, so the sum shows the notice was written exactly
        // once and not repeated each frame.
        off += capture.Lines()[i].find("the center is off") != std::string::npos;
    }
    EXPECT_EQ(off, 1);
    EXPECT_FALSE(capture.Contains("http request failed"));
    EXPECT_FALSE(capture.Contains("did not open"));
}

TEST_F(ZavSdkTest, UploadLogPassesEventsToTheHostAndLogsThemInDebug) {
    Opened();
    eng::log::Capture capture;
    ZavSdk::UploadLog("custom", {{"k", "v"}});
    // Opening has already sent events of its own, so the custom one is looked for at the end.
    EXPECT_EQ(_host.events.back().first, "custom");
    EXPECT_EQ(_host.events.back().second, (ZavSdk::StringMap{{"k", "v"}}));
    EXPECT_TRUE(capture.Contains("zav:upload log:custom {\"k\":\"v\"}"));
}

TEST_F(ZavSdkTest, TheDebugSettingSwitchesTheCentersOwnLinesEitherWay) {
    struct Case {
        bool objectDebug;
        const char* setting;  // the settings file's text; nullptr: none
        bool lines;
    };
    // Without a setting the object's own flag decides. With one, the setting wins in both
    // directions: false with true logs, true with false stays silent.
    const Case cases[] = {
        {false, nullptr, false},
        {true, nullptr, true},
        {false, R"({"center": {"debug": true}})", true},
        {true, R"({"center": {"debug": false}})", false},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "no setting");
        // Settings are global, so those of the previous case must go before this one, above all
        // for the cases that load none.
        eng::Settings::Clear();
        if (c.setting) {
            ScratchDir::WriteBytes(dir / "settings.json", c.setting);
            eng::Settings::Load(dir / "settings.json");
        }
        eng::log::Capture capture;
        _objects.Make(c.objectDebug);
        // Called only because it writes a known line when debug is on.
        ZavSdk::SetZavUIInterface(nullptr);
        EXPECT_EQ(capture.Contains("zav:set UI interface"), c.lines);
        _objects.DestroyAll();
        // Without this, a case that turned debug on could make the next one log.
        ZavBase::SetDebug(false);
    }
    eng::Settings::Clear();
}

}  // namespace

TEST_F(ZavSdkTest, ACollectCountsOnlyWhenItsCashWasAdded) {
    ZavSdk& sdk = Opened();
    A& a = *sdk.achievementManager;
    struct Case {
        const char* what;
        int start, collect;
        bool counted;
    };
    // 100 + 25 gives 125 and counts. INT_MAX - 5 + 10 would pass the largest int by 5, so the
    // balance stays put, and -50 takes nothing away; neither counts as a collect.
    const Case cases[] = {
        {"an ordinary collect", 100, 25, true},
        {"past the largest balance", INT_MAX - 5, 10, false},
        {"a negative amount", 100, -50, false},
    };
    for (const Case& c : cases) {
        // One center serves all cases, so the balance and both counters are set anew each time.
        a.SetAchievement(A::kCashAmount, c.start).SetAchievement(A::kGetCashNumber, 0).SetAchievement(A::kTodayGetCashNumber, 0);
        sdk.zavCallbackManager->CollectCash(c.collect);
        EXPECT_EQ(a.GetCash(), c.counted ? c.start + c.collect : c.start) << c.what;
        EXPECT_EQ(a.GetAchievement(A::kGetCashNumber), c.counted ? 1 : 0) << c.what;
        EXPECT_EQ(a.GetAchievement(A::kTodayGetCashNumber), c.counted ? 1 : 0) << c.what;
    }
}
