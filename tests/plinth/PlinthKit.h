#pragma once
// Shared pieces of the kit's tests: a clean run per test, the engine's frame in fixed steps, a
// loopback log-service sink, recording game listeners and an advert harness over the test SDK.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/runner/Engine.h"
#include "engine/ScratchDir.h"
#include "engine/app/FrameUpdates.h"
#include "engine/core/Platform.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/format/Json.h"
#include "engine/net/HttpClient.h"
#include "engine/runner/Dump.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/kernel_loop.h"
#include "plinth/MainThreadDispatcher.h"
#include "plinth/MediationAdapter.h"
#include "plinth/Plinth.h"
#include "plinth/PlinthAd.h"
#include "plinth/PlinthAnalytics.h"
#include "plinth/PlinthBase.h"
#include "plinth/PlinthConfig.h"
#include "plinth/PlinthListeners.h"
#include "plinth/testsdk/TestMediationSdk.h"

namespace plinth_test {

using namespace PlinthNS;

constexpr double Step = 0.016;

// One frame of the main loop without its window.
inline void Frame(double seconds = Step) {
    eng::Time().Advance(seconds);
    eng::Engine::StepWithoutWindow();
}

inline void Frames(int count, double seconds = Step) {
    for (int i = 0; i < count; ++i) Frame(seconds);
}

// Frames covering `seconds` of game time.
inline void RunFor(double seconds, double step = Step) {
    for (double t = 0; t < seconds - 1e-9; t += step) Frame(step);
}

// Lets every transfer in flight end (in real time) without moving the game clock.
inline void SettleHttp() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (eng::HttpClient::Main().ActiveCount() > 0 && std::chrono::steady_clock::now() < until) {
        eng::HttpClient::Main().Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Everything the kit keeps for a run is gone, the clock is at zero in fixed steps, and the
// device has a 1080 × 1920 screen and a network.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fresh();
        eng::Platform::SetDataDir(_dir.Path());
    }
    void TearDown() override { Fresh(); }

    static void Fresh() {
        eng::SceneManager::Reset();
        PlinthAd::SetPlinthRewardedVideoListener(nullptr);
        PlinthAd::SetPlinthInterstitialAdListener(nullptr);
        PlinthAd::SetPlinthBannerAdListener(nullptr);
        PlinthAd::UseAdapter(PlinthAd::DefaultAdapter());
        PlinthConfig::SetPlinthConfigLoader(nullptr);
        PlinthConfig::configCallback = nullptr;
        Plinth::config.reset();
        PlinthAnalytics::Main().Reset();
        PlinthLogItem::RestartSequence();
        PlinthBase::SetDebug(false);
        eng::Settings::Clear();
        eng::Dump::Clear();
        SettleHttp();
        kernel::Reset();
        eng::Time().fixedStepMs = Step * 1000;
        eng::Platform::SetScreenSize({1080, 1920});
        eng::Platform::SetNetworkReachable(true);
    }

    ScratchDir _dir;
};

// A stand-in for the log service's track endpoint on a free loopback port. It answers `status`
// and keeps every request.
class TrackSink {
public:
    struct Request {
        std::string apiVersion, rawSize, contentType, body;
    };

    TrackSink() {
        _server.Post("/logstores/sdklog/track", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(_mutex);
            _requests.push_back({req.get_header_value("x-log-apiversion"), req.get_header_value("x-log-bodyrawsize"),
                                 req.get_header_value("Content-Type"), req.body});
            res.status = _status;
            res.set_content("{}", "application/json");
        });
        // One request per connection, so that stopping never waits for an idle client.
        _server.set_keep_alive_max_count(1);
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // A stop before the loop runs would be missed and the join would hang.
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TrackSink() {
        _server.stop();
        _thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/logstores/sdklog/track"; }
    void SetStatus(int status) {
        std::lock_guard lock(_mutex);
        _status = status;
    }
    std::vector<Request> Requests() const {
        std::lock_guard lock(_mutex);
        return _requests;
    }
    // The records of each request, in order.
    std::vector<std::vector<eng::Json>> Batches() const {
        std::vector<std::vector<eng::Json>> out;
        for (const Request& r : Requests()) {
            auto body = eng::ParseJson(r.body);
            std::vector<eng::Json> records;
            if (body && body->contains("__logs__"))
                for (const auto& record : (*body)["__logs__"]) records.push_back(record);
            out.push_back(std::move(records));
        }
        return out;
    }

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::vector<Request> _requests;
    int _status = 200;
};

// The game's listeners, writing down each call with the thread it came on.
struct Call {
    std::string what, adEntry;
    bool isReward = false;
    std::thread::id thread;
    uint64_t frame = 0;
};

class RecordingListener : public IPlinthRewardedVideoListener,
                          public IPlinthInterstitialAdListener,
                          public IPlinthBannerAdListener {
public:
    void onRewardedVideoAdPlayStart(const std::string& e, const AdCallbackInfo&) override { Add("start", e); }
    void onRewardedVideoAdPlayFail(const std::string& e, const std::string&, const std::string&) override {
        Add("fail", e);
    }
    void onRewardedVideoAdPlayClosed(const std::string& e, bool isReward, const AdCallbackInfo&) override {
        Add("closed", e, isReward);
        if (onClosed) onClosed();
    }
    void onRewardedVideoAdPlayClicked(const std::string& e, const AdCallbackInfo&) override { Add("clicked", e); }
    void onInterstitialAdShow(const std::string& e, const AdCallbackInfo&) override { Add("inter_show", e); }
    void onInterstitialAdClose(const std::string& e, const AdCallbackInfo&) override { Add("inter_close", e); }
    void onInterstitialAdClick(const std::string& e, const AdCallbackInfo&) override { Add("inter_click", e); }
    void onAdImpress(const std::string& e, const AdCallbackInfo&) override { Add("impress", e); }
    void onAdClick(const std::string& e, const AdCallbackInfo&) override { Add("banner_click", e); }

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.what);
        return out;
    }

    std::vector<Call> calls;
    std::function<void()> onClosed;

private:
    void Add(std::string what, const std::string& entry, bool isReward = false) {
        calls.push_back({std::move(what), entry, isReward, std::this_thread::get_id(), eng::Time().frameCount});
    }
};

inline PlinthConfig AdConfig() {
    PlinthConfig c;
    c.mediationAppId = "test_app";
    c.mediationAppKey = "test_key";
    c.rewardPlacementId = "rv_0001";
    c.interstitialPlacementId = "it_0001";
    c.bannePlacementId = "bn_0001";
    c.bannerWidth = 1070;
    c.bannerHeight = 178;
    return c;
}

// The kit's adverts over a test SDK of known options, with a dispatcher and recording listeners.
class AdHarness {
public:
    explicit AdHarness(testsdk::TestMediationSdk::Options options = {}) {
        _kit = &eng::GameObject::Create("Kit");
        _kit->AddComponent<MainThreadDispatcher>();
        auto sdk = std::make_unique<testsdk::TestMediationSdk>(options);
        _sdk = sdk.get();
        auto adapter = std::make_unique<MediationAdapter>(std::move(sdk));
        _adapter = adapter.get();
        PlinthAd::UseAdapter(std::move(adapter));
        PlinthAd::SetPlinthRewardedVideoListener(&listener);
        PlinthAd::SetPlinthInterstitialAdListener(&listener);
        PlinthAd::SetPlinthBannerAdListener(&listener);
    }
    void Start(const PlinthConfig& config = AdConfig()) { PlinthAd::InitWithConfig(config); }
    // A frame with the kit's advert step, as the kit object runs it once started.
    void Frame(double seconds = Step) {
        plinth_test::Frame(seconds);
        PlinthAd::Update();
    }
    void RunFor(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += Step) Frame();
    }
    testsdk::TestMediationSdk& Sdk() { return *_sdk; }
    MediationAdapter& Adapter() { return *_adapter; }
    // The overlay's button, pressed as a tap would.
    static bool Click(const char* path) {
        eng::GameObject* object = eng::GameObject::Find(path);
        auto* button = object ? object->GetComponent<eng::Button>() : nullptr;
        return button && button->Click();
    }

    RecordingListener listener;

private:
    eng::GameObject* _kit = nullptr;
    testsdk::TestMediationSdk* _sdk = nullptr;
    MediationAdapter* _adapter = nullptr;
};

}  // namespace plinth_test
