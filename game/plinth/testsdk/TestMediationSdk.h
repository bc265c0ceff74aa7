#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/app/FrameUpdates.h"
#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "plinth/MediationSdk.h"
#include "plinth/testsdk/CallbackWorker.h"
#include "plinth/testsdk/TestAdOverlay.h"
#include "plinth/testsdk/TestBannerStrip.h"

namespace PlinthNS::testsdk {

// A TEST ad mediation SDK, standing in for the vendor's: it serves no real adverts. Loads finish
// after a delay and may fail; a shown advert is a full-screen overlay (TestAdOverlay) that a
// person can watch and close: closed after the countdown it reports the reward earned, closed
// before it reports none; an interstitial can be closed at once; the banner is a strip of the
// asked size at the bottom or the top. Callbacks come from the SDK's own thread, as a vendor's
// do. Its calls are safe on any thread; the overlay and the banner are drawn by its per-frame
// step on the main thread.
//
// Settings: ads.load_ms (1500), ads.fill (1.0, the share of loads that succeed), ads.reward_seconds
// (5). In fixed-step runs each frame waits for the callbacks posted so far, so that scripted runs
// repeat exactly.
class TestMediationSdk : public MediationSdk {
public:
    static constexpr const char* SdkName = "testmediation";
    static constexpr const char* SdkVersion = "1.0.0-test";

    struct Options {
        int loadMs = 1500;
        double fill = 1.0;
        int rewardSeconds = 5;
        static Options FromSettings();
        // Tells the settings which keys are read here.
        static void Declare();
    };

    // The test values of the callback information.
    static AdCallbackInfo TestInfo(const std::string& placementId);

    // Without options the settings are read when the SDK is initialised.
    explicit TestMediationSdk(std::optional<Options> options = std::nullopt);
    ~TestMediationSdk() override;

    std::string Name() const override { return SdkName; }
    std::string Version() const override { return SdkVersion; }
    void SetChannel(const std::string& channel) override;
    void SetLogDebug(bool on) override;
    void Init(const std::string& appId, const std::string& appKey) override;
    void SetDataProtectionLevel(DataProtection level) override;

    void SetRewardedVideoListener(RewardedVideoSdkListener* listener) override;
    void AddRewardedVideoSettings(const std::string& placementId, const Extra& settings) override;
    void LoadRewardedVideo(const std::string& placementId, const Extra& extra) override;
    bool HasRewardedVideoReady(const std::string& placementId) override;
    void ShowRewardedVideo(const std::string& placementId) override;

    void SetInterstitialListener(InterstitialSdkListener* listener) override;
    void LoadInterstitial(const std::string& placementId, const Extra& extra) override;
    bool HasInterstitialReady(const std::string& placementId) override;
    void ShowInterstitial(const std::string& placementId) override;

    void SetBannerListener(BannerSdkListener* listener) override;
    void LoadBanner(const std::string& placementId, int width, int height) override;
    void ShowBanner(const std::string& placementId, BannerPos position) override;
    void ReShowBanner(const std::string& placementId) override;
    void HideBanner(const std::string& placementId) override;
    void RemoveBanner(const std::string& placementId) override;

    // What a test may look at.
    bool Initialised() const;
    std::string Channel() const;
    int LoadRequests(const std::string& placementId) const;
    bool Showing() const;
    bool BannerVisible() const;
    std::optional<BannerPos> BannerPosition() const;
    eng::Int2 BannerSize() const;
    // Blocks until the callbacks posted so far have run.
    void WaitForCallbacks();

private:
    enum class Kind { Rewarded, Interstitial, Banner };
    struct Placement {
        Kind kind = Kind::Rewarded;
        bool loading = false;
        double loadDue = 0;
        bool ready = false;
        int loadRequests = 0;
    };
    struct Advert {
        std::string placementId;
        Kind kind = Kind::Rewarded;
        double shownAt = 0;
        bool started = false;  // the overlay is up and the start was reported
        bool rewarded = false;
    };

    void Load(const std::string& placementId, Kind kind);
    void Show(const std::string& placementId, Kind kind);
    // The per-frame step on the main thread.
    void Step();
    static void StepSoon();
    // Each returns the unscaled time its next timed step is due (a load's end, the advert's
    // countdown), if any.
    std::optional<double> StepLoads(double now);
    std::optional<double> StepAdvert(double now);
    void StepBanner();
    void OnClose();
    void OnClick();
    void OnBannerClick();
    void Post(std::function<void()> callback);
    std::string StatusText(const Advert& advert, double now) const;

    std::optional<Options> _given;
    Options _options;
    mutable std::mutex _mutex;
    bool _initialised = false;
    bool _debug = false;
    std::string _channel;
    RewardedVideoSdkListener* _rewardListener = nullptr;
    InterstitialSdkListener* _interListener = nullptr;
    BannerSdkListener* _bannerListener = nullptr;
    std::map<std::string, Placement> _placements;
    std::optional<Advert> _advert;
    // The banner as asked, and as drawn.
    std::string _bannerId;
    int _bannerWidth = 0;
    int _bannerHeight = 0;
    bool _bannerWanted = false;
    BannerPos _bannerPos = BannerPos::BOTTOM;
    bool _bannerShown = false;
    std::mt19937 _fillDice{20240601u};
    eng::Ref<TestAdOverlay> _overlay;
    eng::Ref<TestBannerStrip> _strip;
    eng::Subscription _step;
    std::unique_ptr<CallbackWorker> _worker;
};

}  // namespace PlinthNS::testsdk
