// The whole cash flow against the reference center server `linkfall-center`, run as a child
// process on loopback with its sample rules.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ZavFakeHost.h"
#include "ZavServers.h"
#include "ZavTestSupport.h"
#include "zav/ZavSdk.h"

using namespace ZavNS;
using A = ZavAchievementManager;

namespace {

constexpr const char* kSecret = "reference-secret18";
constexpr const char* kCache = "zav_config.dat";

// Each test calls StartServer, then Started, and checks the status, the balance and the cached
// configuration. StartServer has to come first: it puts the server's address into the environment,
// and the SDK already sends its time request when it is created.
class ReferenceCenter : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(LINKFALL_CENTER_BINARY) || !defined(LINKFALL_CENTER_RULES)
        // Skipping in SetUp drops the test body, but TearDown still runs, so it must cope with a
        // server that was never started.
        GTEST_SKIP() << "the reference server linkfall-center is not part of this build";
#else
        if (!std::filesystem::exists(LINKFALL_CENTER_BINARY)) GTEST_SKIP() << LINKFALL_CENTER_BINARY << " is missing";
#endif
        zavtest::UseScratchData();
        zavtest::ClearZavPrefs();
        std::filesystem::remove_all(zavtest::DataFile(kCache));
        ::setenv("LINKFALL_CENTER_SECRET", kSecret, 1);
    }
    void TearDown() override {
        // The SDK goes first, while the server it may still be talking to is alive.
        _objects.DestroyAll();
        zavtest::RunFrames(2);
        _server.reset();
        ::unsetenv("LINKFALL_CENTER_URL");
        ::unsetenv("LINKFALL_CENTER_SECRET");
        zavtest::ClearZavPrefs();
        std::filesystem::remove_all(zavtest::DataFile(kCache));
        ZavBase::SetDebug(false);
    }

    // The secret given here is the server's own; the client signs with the one SetUp put into the
    // environment. A different value therefore makes the signatures disagree.
    void StartServer(std::vector<std::string> extra = {}, const std::string& secret = kSecret) {
#if defined(LINKFALL_CENTER_BINARY) && defined(LINKFALL_CENTER_RULES)
        // On a second call the new server is built before the assignment destroys the old one, and
        // the address below then points at the new one.
        _server = std::make_unique<zavtest::ReferenceServer>(LINKFALL_CENTER_BINARY, LINKFALL_CENTER_RULES, secret,
                                                             std::move(extra));
        ::setenv("LINKFALL_CENTER_URL", _server->Url().c_str(), 1);
#endif
    }
    // Creates the center, starts it as the game's bridge does and runs until it opened or closed.
    ZavSdk& Started() {
        ZavSdk& sdk = _objects.Make();
        _host.Wire();
        ZavSdk::Init(InitInfo{"linkfall", "idfa-1", "0.1.0", "device-1", "organic"}, _host.Success(), _host.Fail());
        EXPECT_TRUE(zavtest::RunUntil([] {
            return ZavSdk::zavStatus == ZavStatus::ZAV_OPEN || ZavSdk::zavStatus == ZavStatus::ZAV_CLOSE;
        }));
        // The center may open before the time request has been answered, so the remaining
        // transfers finish here; otherwise the active day could still be 0 when a test reads it.
        zavtest::RunUntil([] { return eng::HttpClient::Main().ActiveCount() == 0; });
        return sdk;
    }
    struct Outcome {
        bool done = false, failed = false;
        int64_t code = 0;
        std::string text;
    };
    Outcome Review(ZavSdk& sdk, int index) {
        Outcome outcome;
        // Declared after outcome, so it is destroyed first. Should RunUntil give up, a late answer
        // finds the guard dead and does not write into an outcome that has gone.
        eng::Lifetime screen;
        sdk.zavCallbackManager->SendReview(
            screen.GetGuard(), "player@example.com", "paypal@example.com", sdk.zavConfig->GetZavItemByIndex(index),
            [&](const std::string& id) {
                outcome.done = true;
                outcome.text = id;
            },
            [&](int64_t code, const std::string& message) {
                outcome.done = outcome.failed = true;
                outcome.code = code;
                outcome.text = message;
            });
        zavtest::RunUntil([&] { return outcome.done; });
        return outcome;
    }

    std::unique_ptr<zavtest::ReferenceServer> _server;
    zavtest::SdkObjects _objects;
    zavtest::FakeHost _host;
};

TEST_F(ReferenceCenter, TheSampleRulesLoadAndTheCenterOpens) {
    StartServer();
    ZavSdk& sdk = Started();
    ASSERT_EQ(ZavSdk::zavStatus, ZavStatus::ZAV_OPEN);
    EXPECT_EQ(_host.openCalls, 1);
    EXPECT_EQ(_host.successCalls, 1);
    EXPECT_EQ(sdk.zavConfig->items.size(), 6u);
    EXPECT_EQ(sdk.zavConfig->GetZavItemByIndex(0).value, 10000);
    EXPECT_EQ(sdk.zavConfig->configVersion, "3");
    EXPECT_TRUE(ZavConfig::Parse(ScratchDir::ReadBytes(zavtest::DataFile(kCache))));
    // Every event name of the game has a rule; a free one shows at once.
    ZavSdk::ShowCollectWithEvent("FreePP");
    ASSERT_EQ(_host.shown.size(), 1u);
    EXPECT_EQ(_host.shown[0].result.pickCondition, PickCondition::direct);
    // The server's time counted the first day.
    EXPECT_EQ(sdk.achievementManager->GetAchievement(A::kActiveDay), 1);
}

TEST_F(ReferenceCenter, AClosedCenterIsCachedAndStaysClosed) {
    StartServer();
    Started();
    ASSERT_EQ(ZavSdk::zavStatus, ZavStatus::ZAV_OPEN);
    _objects.DestroyAll();
    // A fresh host drops the first run's counts and messages. The cached file stays, so the second
    // run starts with the configuration of a center that opened.
    _host = zavtest::FakeHost();

    StartServer({"--closed"});
    Started();
    EXPECT_EQ(ZavSdk::zavStatus, ZavStatus::ZAV_CLOSE);
    EXPECT_EQ(_host.failMessages, std::vector<std::string>{"did not pass the rule"});
    auto cached = ZavConfig::Parse(ScratchDir::ReadBytes(zavtest::DataFile(kCache)));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->code, 1);
}

TEST_F(ReferenceCenter, AWrongSecretIsRefused) {
    StartServer({}, "another-secret-18c");
    ZavSdk& sdk = Started();
    EXPECT_EQ(ZavSdk::zavStatus, ZavStatus::ZAV_CLOSE);
    ASSERT_TRUE(sdk.zavConfig);
    EXPECT_NE(sdk.zavConfig->code, 0);
}

TEST_F(ReferenceCenter, AReviewSucceedsOnceAndIsRefusedWhenTheBalanceIsTooLow) {
    StartServer();
    ZavSdk& sdk = Started();
    ASSERT_EQ(ZavSdk::zavStatus, ZavStatus::ZAV_OPEN);
    A& a = *sdk.achievementManager;
    a.AddCash(15000).Save();

    Outcome accepted = Review(sdk, 0);
    ASSERT_TRUE(accepted.done);
    ASSERT_FALSE(accepted.failed) << accepted.code << " " << accepted.text;
    EXPECT_FALSE(accepted.text.empty());
    // 15000 - 10000 = 5000, which no longer covers the item, so the second review below is
    // refused.
    EXPECT_EQ(a.GetCash(), 5000);
    // An accepted id is appended with a comma before it, so the list starts with one.
    EXPECT_EQ(a.GetAchievementText(A::kReviewIds, ""), "," + accepted.text);

    Outcome refused = Review(sdk, 0);
    ASSERT_TRUE(refused.failed);
    EXPECT_NE(refused.code, 0);
    EXPECT_EQ(refused.text, "review is not pass right now.");
    EXPECT_EQ(a.GetCash(), 5000);
    EXPECT_EQ(a.GetAchievementText(A::kReviewIds, ""), "," + accepted.text);

    // With the wrong secret the server refuses the review too.
    ::setenv("LINKFALL_CENTER_SECRET", "another-secret-18c", 1);
    // 5000 + 20000 = 25000 covers the item, so the signature is what causes this refusal. The
    // secret was changed after the SDK was made, so it has to be read anew when the request is
    // signed.
    a.AddCash(20000);
    Outcome badSign = Review(sdk, 0);
    ASSERT_TRUE(badSign.failed);
    EXPECT_EQ(badSign.text, "review is not pass right now.");
    EXPECT_EQ(a.GetCash(), 25000);
}

TEST_F(ReferenceCenter, TheTimeRequestCountsANewDay) {
    StartServer();
    eng::PreferenceStore& prefs = eng::PreferenceStore::Main();
    // These must be stored before the SDK is made, because its creation sends the time request.
    // Today's server date differs from 2000-01-01, so day 3 becomes 4 and the 7 of the old day
    // goes back to 0.
    prefs.SetInt("ZAV_SDK_active_day", 3);
    prefs.SetString("ZAV_SDK_last_date", "2000-01-01");
    prefs.SetInt("ZAV_SDK_today_get_cash_number", 7);
    ZavSdk& sdk = _objects.Make();
    A& a = *sdk.achievementManager;
    ASSERT_TRUE(zavtest::RunUntil([&] { return a.GetAchievement(A::kActiveDay) == 4; }));
    const int64_t nowMs = ZavBase::ToTimestamp(ZavBase::Clock::now()) * 1000;
    EXPECT_EQ(a.GetAchievementText(A::kLastDate, ""), ZavBase::LocalDateOfMillis(nowMs).value_or("?"));
    EXPECT_EQ(a.GetAchievement(A::kTodayGetCashNumber), 0);
}

}  // namespace
