// The cash-out review and the time request against small loopback servers.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "ZavFakeHost.h"
#include "ZavSampleAnswer.h"
#include "ZavServers.h"
#include "ZavTestSupport.h"
#include "zav/ZavSdk.h"

using namespace ZavNS;
using A = ZavAchievementManager;

namespace {

constexpr const char* kSecret = "zav-test-secret-18";
constexpr const char* kReviewPath = "/v1/cash/review";
constexpr const char* kTimePath = "/timestamp";

// Each test plays the center against a scripted server inside the test process. Opened skips the
// rule request and hands a sample configuration straight to the SDK; Review then sends a real
// request and collects what its callbacks report. Tests that need the rule request call
// ZavSdk::Init themselves.
class ServerExchanges : public ::testing::Test {
protected:
    void SetUp() override {
        zavtest::UseScratchData();
        zavtest::ClearZavPrefs();
        ::setenv("LINKFALL_CENTER_URL", _server.Url().c_str(), 1);
        ::setenv("LINKFALL_CENTER_SECRET", kSecret, 1);
        // By default the time request fails, so no day is counted and no counter changes unless a
        // test scripts another answer.
        _server.Answer(kTimePath, 500, "");
    }
    void TearDown() override {
        _objects.DestroyAll();
        zavtest::RunFrames(2);
        ::unsetenv("LINKFALL_CENTER_URL");
        ::unsetenv("LINKFALL_CENTER_SECRET");
        // The time-outs are shared by the whole process, so a short one left behind would reach
        // the next test.
        ZavBase::SetTimeouts(5000, 15000);
        ZavBase::SetDebug(false);
        zavtest::ClearZavPrefs();
    }
    ZavSdk& Opened() {
        ZavSdk& sdk = _objects.Make();
        // Init, which would take these values, is not called here, so they are set by hand. The
        // review sends some of them, such as the game and device ids, in its body.
        sdk.initInfo = InitInfo{"linkfall", "idfa", "0.1.0", "device-1", "organic"};
        _host.Wire();
        sdk.LoadConfigFinish(ZavConfig::Parse(zavtest::SampleAnswerText()));
        EXPECT_EQ(ZavSdk::zavStatus, ZavStatus::ZAV_OPEN);
        return sdk;
    }

    struct Outcome {
        bool done = false;
        std::string reviewId;
        int64_t code = 0;
        std::string message;
        bool failed = false;
    };
    Outcome Review(ZavSdk& sdk, const ZavItem& item, eng::Lifetime* screen = nullptr) {
        Outcome outcome;
        eng::Lifetime own;
        eng::Lifetime& owner = screen ? *screen : own;
        sdk.zavCallbackManager->SendReview(
            owner.GetGuard(), "player@example.com", "paypal@example.com", item,
            [&outcome](const std::string& id) {
                outcome.done = true;
                outcome.reviewId = id;
            },
            [&outcome](int64_t code, const std::string& message) {
                outcome.done = outcome.failed = true;
                outcome.code = code;
                outcome.message = message;
            });
        // The wait also ends when no transfer is left, so an answer that reached no callback does
        // not use up the whole wait. The caller therefore has to check done itself.
        zavtest::RunUntil([&] { return outcome.done || eng::HttpClient::Main().ActiveCount() == 0; });
        return outcome;
    }

    zavtest::FaultServer _server;
    zavtest::SdkObjects _objects;
    zavtest::FakeHost _host;
};

TEST_F(ServerExchanges, AnAcceptedReviewLowersTheBalanceAndRecordsTheId) {
    ZavSdk& sdk = Opened();
    A& a = *sdk.achievementManager;
    a.AddCash(15000).Save();
    _server.Answer(kReviewPath, 200, R"({"state":{"code":0,"msg":"ok"},"data":{"review_id":"41"}})");
    Outcome outcome = Review(sdk, sdk.zavConfig->GetZavItemByIndex(0));
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.reviewId, "41");
    EXPECT_EQ(a.GetCash(), 5000);
    EXPECT_EQ(a.GetAchievementText(A::kReviewIds, ""), ",41");
    // The balance was saved before the review, so nothing unsaved now means that the accepted
    // review stored its own changes.
    EXPECT_FALSE(eng::PreferenceStore::Main().HasUnsavedChanges());

    auto requests = _server.Requests();
    // The time request from the SDK's creation is in the list as well, so the review is looked up
    // by its path.
    auto review = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == kReviewPath; });
    ASSERT_NE(review, requests.end());
    const auto& request = *review;
    // The signature covers the exact bytes sent, followed by the secret. The raw body is hashed,
    // because parsing and writing it again could change the bytes.
    EXPECT_EQ(request.sign, ZavBase::MD5(request.body + kSecret));
    // The ordered form keeps the keys as they stand in the text, where the plain json type would
    // sort them; the checks below depend on that.
    nlohmann::ordered_json body = nlohmann::ordered_json::parse(request.body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"game_id", "pn", "device_id", "cash_info", "condition_info"}));
    keys.clear();
    for (const auto& [key, value] : body["cash_info"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"amount", "paypal_account", "email", "item_name", "item_value"}));
    EXPECT_EQ(body["game_id"], "linkfall");
    EXPECT_EQ(body["pn"], "com.linkfall.game");
    EXPECT_EQ(body["device_id"], "device-1");
    // The amount is the whole balance at the time of sending, 15000, not the item's price, 10000,
    // which goes out as item_value.
    EXPECT_EQ(body["cash_info"]["amount"], 15000);
    EXPECT_EQ(body["cash_info"]["paypal_account"], "paypal@example.com");
    EXPECT_EQ(body["cash_info"]["email"], "player@example.com");
    EXPECT_EQ(body["cash_info"]["item_name"], "g0");
    EXPECT_EQ(body["cash_info"]["item_value"], 10000);
    EXPECT_EQ(body["condition_info"]["config_version"], "3");
    // Achievements are sent as text under keys that carry a "-1" suffix, so the cash amount is
    // "15000" and not a number.
    EXPECT_EQ(body["condition_info"]["achievement"]["ZAV_SDK_cash_amount-1"], "15000");
}

// Each case gets its own server and its own SDK, because the balance, the ids and the address must
// not carry over. A failed review has to report a failure and leave both the 15000 and the empty
// id list as they were.
TEST_F(ServerExchanges, EveryUnacceptedReviewEndsInFailureWithTheBalanceKept) {
    struct Case {
        const char* what;
        std::function<void(zavtest::FaultServer&)> script;
        int64_t code;          // INT64_MIN: any
        const char* message;   // a part of the message
        int timeoutMs = zavtest::kAnsweredTimeoutMs;
    };
    // Both values are captured by copy, as the returned script runs long after the arguments of
    // this call have gone.
    auto answer = [](int status, std::string body) {
        return [status, body](zavtest::FaultServer& s) { s.Answer(kReviewPath, status, body); };
    };
    // A refusal reports the server's state code, a bad status reports the HTTP status, and a body
    // that cannot be used reports -1. The status counts before the body: the 500 case carries an
    // otherwise acceptable answer and still fails. A silent server ends in the time-out with code
    // 0; its empty message part matches any text.
    const Case cases[] = {
        {"refused", answer(200, R"({"state":{"code":4,"msg":"amount below item value"}})"), 4,
         "review is not pass right now."},
        {"status 500", answer(500, R"({"state":{"code":0},"data":{"review_id":"1"}})"), 500, "HTTP 500"},
        {"garbage", answer(200, "not json"), -1, "not a JSON object"},
        {"no state", answer(200, R"({"data":{"review_id":"1"}})"), -1, "no state code"},
        {"code as text", answer(200, R"({"state":{"code":"0"},"data":{"review_id":"1"}})"), -1, "no state code"},
        {"id as number", answer(200, R"({"state":{"code":0},"data":{"review_id":1}})"), -1, "no review id"},
        {"no data", answer(200, R"({"state":{"code":0}})"), -1, "no review id"},
        {"id with comma", answer(200, R"({"state":{"code":0},"data":{"review_id":"1,2"}})"), -1, "unusable review id"},
        {"empty id", answer(200, R"({"state":{"code":0},"data":{"review_id":""}})"), -1, "unusable review id"},
        {"id too long", answer(200, R"({"state":{"code":0},"data":{"review_id":")" + std::string(129, 'x') + "\"}}"),
         -1, "unusable review id"},
        {"huge body", answer(200, std::string(300 * 1024, 'x')), INT64_MIN, "response too large"},
        {"too deep", answer(200, std::string(70, '[') + std::string(70, ']')), -1, "not a JSON object"},
        {"never answers", [](zavtest::FaultServer& s) { s.NeverAnswer(kReviewPath); }, 0, "",
         zavtest::kSilentTimeoutMs},
    };
    for (const Case& c : cases) {
        // The second time-out governs the review request; the first one, for the time request,
        // stays as it was.
        ZavBase::SetTimeouts(5000, c.timeoutMs);
        // Hides the fixture's server; the address is pointed at this one before Opened creates the
        // SDK.
        zavtest::FaultServer server;
        ::setenv("LINKFALL_CENTER_URL", server.Url().c_str(), 1);
        server.Answer(kTimePath, 500, "");
        c.script(server);
        ZavSdk& sdk = Opened();
        A& a = *sdk.achievementManager;
        a.AddCash(15000);
        Outcome outcome = Review(sdk, sdk.zavConfig->GetZavItemByIndex(0));
        ASSERT_TRUE(outcome.done) << c.what;
        EXPECT_TRUE(outcome.failed) << c.what;
        if (c.code != INT64_MIN) {
            EXPECT_EQ(outcome.code, c.code) << c.what;
        }
        EXPECT_NE(outcome.message.find(c.message), std::string::npos) << c.what << ": " << outcome.message;
        EXPECT_EQ(a.GetCash(), 15000) << c.what;
        EXPECT_EQ(a.GetAchievementText(A::kReviewIds, ""), "") << c.what;
        _objects.DestroyAll();
        // Without this the next round would add its 15000 to the balance kept from this one and
        // end with 30000.
        zavtest::ClearZavPrefs();
    }
}

TEST_F(ServerExchanges, AnAcceptedReviewIsAppliedEvenWhenTheScreenHasGone) {
    ZavSdk& sdk = Opened();
    A& a = *sdk.achievementManager;
    a.AddCash(12000);
    _server.On(kReviewPath, [](const httplib::Request&, httplib::Response& res) {
        // The pause holds the answer back until the block below has ended and the screen is gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res.set_content(R"({"state":{"code":0},"data":{"review_id":"9"}})", "application/json");
    });
    bool called = false;
    {
        eng::Lifetime screen;
        sdk.zavCallbackManager->SendReview(
            screen.GetGuard(), "a@b.cd", "a@b.cd", sdk.zavConfig->GetZavItemByIndex(0),
            [&](const std::string&) { called = true; }, [&](int64_t, const std::string&) { called = true; });
    }
    ASSERT_TRUE(zavtest::RunUntil([] { return eng::HttpClient::Main().ActiveCount() == 0; }));
    EXPECT_FALSE(called);
    // The server has accepted the cash-out, so the 10000 must be taken from the 12000 even with
    // nobody left to show it to.
    EXPECT_EQ(a.GetCash(), 2000);
    EXPECT_EQ(a.GetAchievementText(A::kReviewIds, ""), ",9");
}

TEST_F(ServerExchanges, EachAnswerLowersTheBalanceByItsOwnRequestsItem) {
    ZavSdk& sdk = Opened();
    A& a = *sdk.achievementManager;
    a.AddCash(50000);
    // The first request's answer is held until the game has taken the second's.
    std::promise<void> secondTaken;
    // The handler gets a copy of it, which a plain future, being move-only, would not allow.
    std::shared_future<void> release = secondTaken.get_future().share();
    _server.On(kReviewPath, [release](const httplib::Request& req, httplib::Response& res) {
        bool first = eng::Json::parse(req.body)["cash_info"]["item_name"] == "g0";
        // Bounded, so a failing test does not leave the server's thread waiting for ever.
        if (first) release.wait_for(std::chrono::seconds(60));
        res.set_content(std::string(R"({"state":{"code":0},"data":{"review_id":")") + (first ? "a" : "b") + "\"}}",
                        "application/json");
    });
    eng::Lifetime screen;
    std::vector<std::string> ids;
    auto success = [&](const std::string& id) { ids.push_back(id); };
    sdk.zavCallbackManager->SendReview(screen.GetGuard(), "a@b.cd", "a@b.cd", sdk.zavConfig->GetZavItemByIndex(0),
                                       success, {});
    zavtest::RunFrames(1);
    sdk.zavCallbackManager->SendReview(screen.GetGuard(), "a@b.cd", "a@b.cd", sdk.zavConfig->GetZavItemByIndex(1),
                                       success, {});
    // Stored instead of asserted, so that the held answer is released first whether or not the
    // second one arrived.
    const bool secondFirst = zavtest::RunUntil([&] { return !ids.empty(); });
    secondTaken.set_value();
    ASSERT_TRUE(secondFirst);
    ASSERT_TRUE(zavtest::RunUntil([&] { return ids.size() == 2; }));
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "a"}));
    // Item g0 costs 10000 and g1 20000, so 20000 remains. Had each answer used the item sent last,
    // 40000 would have been taken off and 10000 left.
    EXPECT_EQ(a.GetCash(), 50000 - 10000 - 20000);
    EXPECT_EQ(a.GetAchievementText(A::kReviewIds, ""), ",b,a");
}

TEST_F(ServerExchanges, AWholeRunLogsEachStepInTheCentersOwnWords) {
    _server.Answer(kTimePath, 200, R"({"state":{"code":0},"timestamp":1700000000000})");
    _server.Answer("/v1/rule/get", 200, zavtest::SampleAnswerText());
    _server.Answer(kReviewPath, 200, R"({"state":{"code":0},"data":{"review_id":"41"}})");
    // Capturing starts before the SDK is made, so that lines written during its creation are there
    // for the checks below.
    eng::log::Capture capture;
    ZavSdk& sdk = _objects.Make();
    _host.Wire();
    ZavSdk::Init(InitInfo{"linkfall", "idfa", "0.1.0", "device-1", "organic"}, _host.Success(), _host.Fail());
    ASSERT_TRUE(zavtest::RunUntil([] { return ZavSdk::zavStatus == ZavStatus::ZAV_OPEN; }));
    // The time answer comes back on its own; waiting for day 1 makes sure its lines are in the
    // log.
    ASSERT_TRUE(zavtest::RunUntil([&] { return sdk.achievementManager->GetAchievement(A::kActiveDay) == 1; }));
    ZavSdk::ShowCollectWithEvent("Repeat");
    // The first call shows a reward; the second comes too soon for the rule's interval and
    // produces the "block by interval 1" line.
    ZavSdk::ShowCollectWithEvent("Repeat");
    sdk.zavCallbackManager->CollectCash(15000);
    Outcome outcome = Review(sdk, sdk.zavConfig->GetZavItemByIndex(0));
    ASSERT_TRUE(outcome.done && !outcome.failed) << outcome.message;

    const std::string url = _server.Url();
    // The beginning of each line; the rest carries bodies, configurations and random amounts.
    const std::string lines[] = {
        "zav:set UI interface",
        "zav:zav:init the sdk object!",
        "zav:read to send " + url + "/v1/rule/get {\"device_id\":\"device-1\",",
        "sign is ",
        "zav:ready to parse {",
        "zav:zav:get api correct and parse finish ZavConfig{",
        "zav:save config to file zav_config.dat",
        "zav:upload log:zav_open {\"is_open\":\"1\",\"zav_sdk_version\":\"v0.0.4\"}",
        "open zav for zavtest::FakeHost ZavConfig{",
        "zav:init the popmanager",
        "zav:upload log:zav_status {\"archieves\":",
        "zav:call timestamp succes and get 2023-11-14",
        "zav:add key ZAV_SDK_active_day",
        "zav:save ZAV_SDK_all_keys ZAV_SDK_active_day-1,",
        "zav:pick CostTotalCashRule params 50 120 0",
        "zav:random gold 50 120 ",
        "zav:event Repeat can't show as the poprule block.besause block by interval 1",
        "zav:" + url + "/v1/cash/review : {\"game_id\":\"linkfall\",",
    };
    for (const std::string& line : lines) {
        // A match anywhere in the log counts, so the order of the list above is not checked.
        bool found = std::any_of(capture.Lines().begin(), capture.Lines().end(),
                                 [&](const std::string& l) { return l.starts_with(line); });
        EXPECT_TRUE(found) << line;
    }
    // Signatures and request bodies are logged, but the secret they are made with must not appear
    // in any line.
    for (const std::string& line : capture.Lines()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST_F(ServerExchanges, TheTimeRequestCountsANewServerDay) {
    // 1700000000000 ms is 2023-11-14 22:13:20 UTC, one day after the stored date of the 13th. The
    // active day therefore goes from 5 to 6 and both counters of the old day start again at 0.
    _server.Answer(kTimePath, 200, R"({"state":{"code":0},"timestamp":1700000000000})");
    eng::PreferenceStore& prefs = eng::PreferenceStore::Main();
    prefs.SetInt("ZAV_SDK_active_day", 5);
    prefs.SetString("ZAV_SDK_last_date", "2023-11-13");
    prefs.SetInt("ZAV_SDK_today_get_cash_number", 9);
    prefs.SetInt("ZAV_SDK_today_show_ad_number", 4);
    ZavSdk& sdk = _objects.Make();  // asks for the time when created
    A& a = *sdk.achievementManager;
    ASSERT_TRUE(zavtest::RunUntil([&] { return a.GetAchievement(A::kActiveDay) == 6; }));
    EXPECT_EQ(a.GetAchievementText(A::kLastDate, ""), "2023-11-14");
    EXPECT_EQ(a.GetAchievement(A::kTodayGetCashNumber), 0);
    EXPECT_EQ(a.GetAchievement(A::kTodayShowAdNumber), 0);
    EXPECT_EQ(_server.Requests().at(0).method, "GET");
}

TEST_F(ServerExchanges, AnUnusableTimeAnswerCountsNoDay) {
    ZavBase::SetTimeouts(zavtest::kAnsweredTimeoutMs, 15000);
    struct Case {
        const char* what;
        int status;
        std::string body;
        const char* logged;
    };
    // The 500 case carries a good timestamp, which the status makes worthless. 9223372036854775807
    // still fits in a signed 64-bit integer and fails as a date; 18446744073709551615, which is
    // 2^64 - 1, does not fit and fails as a number, hence the different log lines.
    const Case cases[] = {
        {"status 500", 500, R"({"timestamp":1700000000000})", "zav:cal timestamp error 500 HTTP 500"},
        {"garbage", 200, "<html>", "zav:cal timestamp error -1 "},
        {"timestamp as text", 200, R"({"timestamp":"1700000000000"})", "zav:cal timestamp error -1 "},
        {"negative", 200, R"({"timestamp":-5})", "out of range"},
        {"beyond year 9999", 200, R"({"timestamp":9223372036854775807})", "out of range"},
        {"beyond 64 bits", 200, R"({"timestamp":18446744073709551615})", "zav:cal timestamp error -1 "},
        {"huge", 200, std::string(300 * 1024, ' '), "response too large"},
    };
    for (const Case& c : cases) {
        zavtest::ClearZavPrefs();
        _server.Answer(kTimePath, c.status, c.body);
        eng::log::Capture capture;
        ZavSdk& sdk = _objects.Make();
        ASSERT_TRUE(zavtest::RunUntil([] { return eng::HttpClient::Main().ActiveCount() == 0; })) << c.what;
        // Two more frames, so that a day counted late would still be seen by the check.
        zavtest::RunFrames(2);
        EXPECT_EQ(sdk.achievementManager->GetAchievement(A::kActiveDay), 0) << c.what;
        EXPECT_TRUE(capture.Contains(c.logged)) << c.what;
        _objects.DestroyAll();
    }
    // The silent server needs its own short limit, as here the time-out is what ends the request.
    ZavBase::SetTimeouts(zavtest::kSilentTimeoutMs, 15000);
    _server.NeverAnswer(kTimePath);
    eng::log::Capture capture;
    ZavSdk& sdk = _objects.Make();
    ASSERT_TRUE(zavtest::RunUntil([] { return eng::HttpClient::Main().ActiveCount() == 0; }));
    EXPECT_EQ(sdk.achievementManager->GetAchievement(A::kActiveDay), 0);
    EXPECT_TRUE(capture.Contains("zav: http request failed", eng::log::Level::Error));
}

}  // namespace

TEST_F(ServerExchanges, ACenterThatDoesNotOpenSaysWhyInOneWarning) {
    // One item value in an otherwise usable answer is spoiled, and the reason has to name its
    // place, data.items[0].value.
    eng::Json negative = zavtest::SampleAnswer();
    negative["data"]["items"][0]["value"] = "-500";
    struct Case {
        const char* what;
        std::function<void(zavtest::FaultServer&)> script;
        const char* reason;
        int postTimeoutMs = 5000;  // short only where the time-out is the point
    };
    auto rules = [](int status, std::string body) {
        return [status, body](zavtest::FaultServer& s) { s.Answer("/v1/rule/get", status, body); };
    };
    const Case cases[] = {
        {"HTTP status", rules(503, "busy"), "HTTP 503"},
        {"time-out", [](zavtest::FaultServer& s) { s.NeverAnswer("/v1/rule/get"); }, "time-out", 300},
        {"bad sign", rules(200, R"({"state":{"code":2,"msg":"bad sign"}})"), "code 2 (\"bad sign\")"},
        {"invalid answer", rules(200, negative.dump()), "invalid answer: data.items[0].value"},
    };
    for (const Case& c : cases) {
        ZavBase::SetTimeouts(5000, c.postTimeoutMs);
        zavtest::FaultServer server;
        c.script(server);
        ::setenv("LINKFALL_CENTER_URL", server.Url().c_str(), 1);
        server.Answer(kTimePath, 500, "");
        std::filesystem::remove(zavtest::DataFile("zav_config.dat"));
        // The warning must come out with debug output switched off.
        ZavBase::SetDebug(false);
        eng::log::Capture capture;
        ZavSdk& sdk = _objects.Make();
        ZavSdk::Init(InitInfo{"linkfall", "idfa", "0.1.0", "device-1", "organic"}, _host.Success(), _host.Fail());
        ASSERT_TRUE(zavtest::RunUntil([] { return ZavSdk::zavStatus == ZavStatus::ZAV_CLOSE; })) << c.what;
        std::vector<std::string> lines;
        for (const auto& line : capture.Lines())
            if (line.find("zav: the center did not open") != std::string::npos) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << c.what << ": " << lines[0];
        EXPECT_TRUE(capture.Contains("zav: the center did not open", eng::log::Level::Warning)) << c.what;
        EXPECT_EQ(lines[0].find(kSecret), std::string::npos) << c.what;
        // The invalid answer contains the rules; the warning may name the faulty field but not
        // repeat the whole text.
        EXPECT_EQ(lines[0].find("pop_rules"), std::string::npos) << c.what << ": the answer's text";
        (void)sdk;
        _objects.DestroyAll();
        zavtest::ClearZavPrefs();
    }
}
