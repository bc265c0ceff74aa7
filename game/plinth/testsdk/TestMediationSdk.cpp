/*
 * Simulates an ad SDK: the public calls record requests under _mutex, and Step, run once a frame,
 * turns them into finished loads, an overlay and a banner strip. A full-screen advert goes from
 * Load, through a ready flag and Show, to StepAdvert, and ends in OnClose; the banner follows
 * _bannerWanted and the ready flag of _bannerId. Results reach the listeners as closures posted to
 * the callback worker, which is waited for only with _mutex released, so a listener may call back
 * in. Init must come first: before it, loads and shows are dropped.
 */
#include "plinth/testsdk/TestMediationSdk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/runner/LoopWake.h"
#include "engine/scene/GameObject.h"

namespace PlinthNS::testsdk {

namespace {

// Before the kit's own per-frame step, so callbacks of this frame reach its dispatcher this frame.
constexpr int kStepOrder = -100;

const AdError kNotReady{"4001", "no test advert is ready for this placement"};
const AdError kNoFill{"2001", "no fill (ads.fill)"};
const AdError kNotInitialised{"1001", "the test mediation SDK is not initialised"};

double Now() { return eng::Time().unscaledTime; }

}  // namespace

void TestMediationSdk::Options::Declare() {
    for (const char* key : {"ads.load_ms", "ads.fill", "ads.reward_seconds"}) eng::Settings::Known(key);
}

// A bad value falls back to the default: an ads.load_ms of -5 leaves 1500, while 0 is kept and
// ends a load in the first step that sees it.
TestMediationSdk::Options TestMediationSdk::Options::FromSettings() {
    Declare();
    Options o;
    int loadMs = eng::Settings::GetInt("ads.load_ms", o.loadMs);
    o.loadMs = loadMs >= 0 ? loadMs : o.loadMs;
    double fill = eng::Settings::GetDouble("ads.fill", o.fill);
    // std::clamp would let NaN through, as its comparisons are false, so finiteness is tested
    // first. 1.7 becomes 1.0 and -0.2 becomes 0.0; NaN keeps the default.
    o.fill = std::isfinite(fill) ? std::clamp(fill, 0.0, 1.0) : o.fill;
    int seconds = eng::Settings::GetInt("ads.reward_seconds", o.rewardSeconds);
    o.rewardSeconds = seconds >= 0 ? seconds : o.rewardSeconds;
    return o;
}

AdCallbackInfo TestMediationSdk::TestInfo(const std::string& placementId) {
    AdCallbackInfo info;
    info.network_firm_id = 35;
    info.adsource_id = "test_source_1";
    info.adsource_index = 0;
    info.adsource_price = 1.25;
    info.adsource_isheaderbidding = 0;
    info.publisher_revenue = 0.00125;
    info.network_type = "Network";
    info.network_placement_id = "test_" + placementId;
    return info;
}

TestMediationSdk::TestMediationSdk(std::optional<Options> options) : _given(std::move(options)) {}

// The step goes first, as its closure holds this and posts to the worker. The overlay and the
// strip go too, because their tap closures also hold this.
TestMediationSdk::~TestMediationSdk() {
    _step.Dispose();
    if (_worker) _worker->Stop();
    if (TestAdOverlay* overlay = _overlay.get()) eng::GameObject::Destroy(overlay->gameObject());
    if (TestBannerStrip* strip = _strip.get()) eng::GameObject::Destroy(strip->gameObject());
}

void TestMediationSdk::SetChannel(const std::string& channel) {
    std::lock_guard lock(_mutex);
    _channel = channel;
}

void TestMediationSdk::SetLogDebug(bool on) {
    std::lock_guard lock(_mutex);
    _debug = on;
}

// The first call alone has an effect, and both arguments are ignored. Options are fixed here, so
// settings changed later are not picked up.
void TestMediationSdk::Init(const std::string&, const std::string&) {
    std::lock_guard lock(_mutex);
    if (_initialised) return;
    _options = _given ? *_given : Options::FromSettings();
    _worker = std::make_unique<CallbackWorker>();
    // Runs in the frames that run anyway; a sleeping loop is told when a load or the countdown is due.
    _step = eng::FrameUpdates::Main().Subscribe([this] { Step(); }, kStepOrder, eng::FrameUpdates::Cadence::WhenAwake);
    _initialised = true;
}

void TestMediationSdk::SetDataProtectionLevel(DataProtection) {}

// The pointer is copied into a closure when it is posted, not when it runs: a callback already
// queued still goes to the earlier listener, which must therefore outlive it. Null is allowed and
// silences the callbacks. The other two setters work the same way.
void TestMediationSdk::SetRewardedVideoListener(RewardedVideoSdkListener* listener) {
    std::lock_guard lock(_mutex);
    _rewardListener = listener;
}

void TestMediationSdk::SetInterstitialListener(InterstitialSdkListener* listener) {
    std::lock_guard lock(_mutex);
    _interListener = listener;
}

void TestMediationSdk::SetBannerListener(BannerSdkListener* listener) {
    std::lock_guard lock(_mutex);
    _bannerListener = listener;
}

void TestMediationSdk::AddRewardedVideoSettings(const std::string& placementId, const Extra&) {
    std::lock_guard lock(_mutex);
    _placements[placementId].kind = Kind::Rewarded;
}

void TestMediationSdk::LoadRewardedVideo(const std::string& placementId, const Extra&) {
    Load(placementId, Kind::Rewarded);
}

void TestMediationSdk::LoadInterstitial(const std::string& placementId, const Extra&) {
    Load(placementId, Kind::Interstitial);
}

void TestMediationSdk::LoadBanner(const std::string& placementId, int width, int height) {
    {
        // Scoped so that the lock is released before Load takes the same mutex, which is not
        // recursive.
        std::lock_guard lock(_mutex);
        _bannerId = placementId;
        _bannerWidth = width;
        _bannerHeight = height;
    }
    Load(placementId, Kind::Banner);
}

// Marks the placement as loading and leaves the rest to StepLoads. One that is already ready stays
// so, and can be shown, until the new result replaces the flag.
void TestMediationSdk::Load(const std::string& placementId, Kind kind) {
    std::lock_guard lock(_mutex);
    if (!_initialised) {
        // No thread yet to call back from: the failure is dropped, as the vendor's SDK drops it.
        return;
    }
    Placement& p = _placements[placementId];
    p.kind = kind;
    // Counted before the in-flight test: three calls during one load give LoadRequests 3 but a
    // single result callback.
    ++p.loadRequests;
    if (_debug) eng::log::Info("testmediation: load " + placementId);
    if (p.loading) return;
    p.loading = true;
    p.loadDue = -1;  // the clock is read on the main thread, by the next step
    StepSoon();
}

void TestMediationSdk::StepSoon() {
    // From any thread: a loop asleep while nothing moved runs the step that picks this up now.
    eng::LoopWake::Wake();
}

bool TestMediationSdk::HasRewardedVideoReady(const std::string& placementId) {
    std::lock_guard lock(_mutex);
    auto it = _placements.find(placementId);
    return it != _placements.end() && it->second.kind == Kind::Rewarded && it->second.ready;
}

bool TestMediationSdk::HasInterstitialReady(const std::string& placementId) {
    std::lock_guard lock(_mutex);
    auto it = _placements.find(placementId);
    return it != _placements.end() && it->second.kind == Kind::Interstitial && it->second.ready;
}

void TestMediationSdk::ShowRewardedVideo(const std::string& placementId) { Show(placementId, Kind::Rewarded); }

void TestMediationSdk::ShowInterstitial(const std::string& placementId) { Show(placementId, Kind::Interstitial); }

// Books the advert; StepAdvert opens the overlay. One full-screen advert is held at a time, so a
// show during another fails like one that is not loaded, and the refused placement keeps its ready
// flag.
void TestMediationSdk::Show(const std::string& placementId, Kind kind) {
    std::lock_guard lock(_mutex);
    auto it = _placements.find(placementId);
    bool ready = it != _placements.end() && it->second.kind == kind && it->second.ready;
    if (!_initialised) return;
    if (!ready || _advert) {
        if (kind == Kind::Rewarded) {
            RewardedVideoSdkListener* l = _rewardListener;
            Post([l, placementId] {
                if (l) l->onRewardedVideoAdPlayFail(placementId, kNotReady);
            });
        } else {
            InterstitialSdkListener* l = _interListener;
            Post([l, placementId] {
                if (l) l->onInterstitialAdFailedToShow(placementId);
            });
        }
        return;
    }
    // One load pays for one show: the flag is spent here, and the placement must be loaded again
    // before the next.
    it->second.ready = false;
    _advert = Advert{placementId, kind, 0, false, false};
    if (_debug) eng::log::Info("testmediation: show " + placementId);
    StepSoon();
}

// Ignored without a callback until the banner is loaded, so a show asked for too early is not
// remembered. Otherwise the wish and the side are stored for StepBanner to draw.
void TestMediationSdk::ShowBanner(const std::string& placementId, BannerPos position) {
    std::lock_guard lock(_mutex);
    auto it = _placements.find(placementId);
    if (placementId != _bannerId || it == _placements.end() || !it->second.ready) return;
    _bannerWanted = true;
    _bannerPos = position;
    StepSoon();
}

void TestMediationSdk::ReShowBanner(const std::string& placementId) {
    std::lock_guard lock(_mutex);
    auto it = _placements.find(placementId);
    if (placementId != _bannerId || it == _placements.end() || !it->second.ready) return;
    _bannerWanted = true;
    StepSoon();
}

// Leaves the placement ready, so ReShowBanner can bring the strip back without a load.
// RemoveBanner clears the flag as well, which makes StepBanner destroy the strip.
void TestMediationSdk::HideBanner(const std::string& placementId) {
    std::lock_guard lock(_mutex);
    if (placementId != _bannerId) return;
    _bannerWanted = false;
    StepSoon();
}

void TestMediationSdk::RemoveBanner(const std::string& placementId) {
    std::lock_guard lock(_mutex);
    if (placementId != _bannerId) return;
    _bannerWanted = false;
    auto it = _placements.find(placementId);
    if (it != _placements.end()) it->second.ready = false;
    StepSoon();
}

bool TestMediationSdk::Initialised() const {
    std::lock_guard lock(_mutex);
    return _initialised;
}

std::string TestMediationSdk::Channel() const {
    std::lock_guard lock(_mutex);
    return _channel;
}

int TestMediationSdk::LoadRequests(const std::string& placementId) const {
    std::lock_guard lock(_mutex);
    auto it = _placements.find(placementId);
    return it == _placements.end() ? 0 : it->second.loadRequests;
}

bool TestMediationSdk::Showing() const {
    std::lock_guard lock(_mutex);
    return _advert.has_value();
}

bool TestMediationSdk::BannerVisible() const {
    std::lock_guard lock(_mutex);
    return _bannerShown;
}

std::optional<BannerPos> TestMediationSdk::BannerPosition() const {
    std::lock_guard lock(_mutex);
    if (!_bannerShown) return std::nullopt;
    return _bannerPos;
}

eng::Int2 TestMediationSdk::BannerSize() const {
    std::lock_guard lock(_mutex);
    return {_bannerWidth, _bannerHeight};
}

void TestMediationSdk::WaitForCallbacks() {
    CallbackWorker* worker = nullptr;
    {
        std::lock_guard lock(_mutex);
        worker = _worker.get();
    }
    // Not under the lock: a callback may call back into the SDK.
    if (worker) worker->WaitIdle();
}

void TestMediationSdk::Post(std::function<void()> callback) {
    if (_worker) _worker->Post(std::move(callback));
}

void TestMediationSdk::Step() {
    {
        std::lock_guard lock(_mutex);
        double now = Now();
        std::optional<double> due = StepLoads(now);
        // Keeps the earlier of the two times: at 100.2, a load due at 101.5 and a countdown tick
        // at 101.0 wake the loop in 0.8 s.
        if (std::optional<double> advert = StepAdvert(now); advert && (!due || *advert < *due)) due = advert;
        StepBanner();
        // A loop that sleeps while nothing moves runs the frame in which the next load ends or
        // the countdown moves on.
        if (due) eng::LoopWake::DueIn(*due - now);
    }
    if (eng::Time().FixedStep() || !CallbackWorker::Threaded) WaitForCallbacks();
}

// Ends the loads that are due and returns the earliest end still to come, or nothing when no load
// is left running. The map is ordered by id, so results of the same step are posted in that order.
std::optional<double> TestMediationSdk::StepLoads(double now) {
    std::uniform_real_distribution<double> dice(0.0, 1.0);
    std::optional<double> due;
    for (auto& [id, p] : _placements) {
        if (!p.loading) continue;
        // A negative loadDue marks a load no step has seen yet. With the default 1500 ms, one
        // first seen at 100.0 is due at 101.5.
        if (p.loadDue < 0) p.loadDue = now + _options.loadMs / 1000.0;
        if (now < p.loadDue) {
            if (!due || p.loadDue < *due) due = p.loadDue;
            continue;
        }
        p.loading = false;
        // The dice are rolled just for shares strictly between 0 and 1. With a fill of 0.25 a roll
        // of 0.2 loads and 0.25 does not; the fixed seed makes the sequence of rolls repeat from
        // run to run.
        p.ready = _options.fill >= 1.0 || (_options.fill > 0.0 && dice(_fillDice) < _options.fill);
        if (_debug) eng::log::Info("testmediation: " + id + (p.ready ? " loaded" : " not filled"));
        std::string placementId = id;
        bool ok = p.ready;
        switch (p.kind) {
            case Kind::Rewarded: {
                RewardedVideoSdkListener* l = _rewardListener;
                Post([l, placementId, ok] {
                    if (!l) return;
                    if (ok)
                        l->onRewardedVideoAdLoaded(placementId);
                    else
                        l->onRewardedVideoAdLoadFail(placementId, kNoFill);
                });
                break;
            }
            case Kind::Interstitial: {
                InterstitialSdkListener* l = _interListener;
                Post([l, placementId, ok] {
                    if (!l) return;
                    if (ok)
                        l->onInterstitialAdLoaded(placementId);
                    else
                        l->onInterstitialAdLoadFail(placementId, kNoFill);
                });
                break;
            }
            case Kind::Banner: {
                BannerSdkListener* l = _bannerListener;
                Post([l, placementId, ok] {
                    if (!l) return;
                    if (ok)
                        l->onBannerAdLoaded(placementId);
                    else
                        l->onBannerAdLoadFail(placementId, kNoFill);
                });
                break;
            }
        }
    }
    return due;
}

std::string TestMediationSdk::StatusText(const Advert& advert, double now) const {
    if (advert.kind == Kind::Interstitial) return "You may close this advert";
    if (advert.rewarded) return "Reward earned: close the advert";
    // Rounds the time left up: with 5 s asked and 2.3 s gone, 2.7 shows as 3.
    int left = int(std::ceil(_options.rewardSeconds - (now - advert.shownAt)));
    return "Reward in " + std::to_string(std::max(left, 0)) + " s";
}

// Opens the overlay on the first step after Show, which is also when the countdown starts, so time
// spent waiting for a frame is not counted.
std::optional<double> TestMediationSdk::StepAdvert(double now) {
    if (!_advert) return std::nullopt;
    Advert& a = *_advert;
    AdCallbackInfo info = TestInfo(a.placementId);
    std::string placementId = a.placementId;
    if (!a.started) {
        a.started = true;
        a.shownAt = now;
        // Both closures lock _mutex, which this step holds, so they must run later, from a tap,
        // and not from inside Create.
        _overlay = &TestAdOverlay::Create(
            a.placementId, [this] { OnClose(); }, [this] { OnClick(); });
        if (a.kind == Kind::Rewarded) {
            RewardedVideoSdkListener* l = _rewardListener;
            Post([l, placementId, info] {
                if (l) l->onRewardedVideoAdPlayStart(placementId, info);
            });
        } else {
            InterstitialSdkListener* l = _interListener;
            Post([l, placementId, info] {
                if (!l) return;
                l->onInterstitialAdShow(placementId, info);
                l->onInterstitialAdStartPlayingVideo(placementId, info);
            });
        }
    }
    // The rewarded flag makes this fire once per advert. With rewardSeconds 0 it fires in the same
    // step as the start, posted after it.
    if (a.kind == Kind::Rewarded && !a.rewarded && now - a.shownAt >= _options.rewardSeconds) {
        a.rewarded = true;
        RewardedVideoSdkListener* l = _rewardListener;
        Post([l, placementId, info] {
            if (l) l->onRewardedVideoAdPlayEnd(placementId, info);
        });
    }
    if (TestAdOverlay* overlay = _overlay.get()) overlay->SetStatus(StatusText(a, now));
    // The countdown shows whole seconds and the reward comes on one of them.
    if (a.kind != Kind::Rewarded || a.rewarded) return std::nullopt;
    // The next whole second since the start: shown at 10.0 and now 12.3 gives 10.0 + 2 + 1 = 13.0.
    return a.shownAt + std::floor(now - a.shownAt) + 1;
}

// Brings the strip into line with the request. _bannerWanted outlives a failed reload, so a later
// successful load shows the banner again without another ShowBanner.
void TestMediationSdk::StepBanner() {
    auto it = _placements.find(_bannerId);
    bool loaded = it != _placements.end() && it->second.ready;
    // A failed reload, RemoveBanner or a new id that is not loaded yet ends here; the last branch
    // below then clears _bannerShown.
    if (!loaded && _strip) {
        eng::GameObject::Destroy(_strip->gameObject());
        _strip = nullptr;
    }
    bool want = _bannerWanted && loaded;
    if (want && !_bannerShown) {
        // A strip hidden by HideBanner is still there and is reused, but each return to view
        // reports an impression again.
        if (!_strip) _strip = &TestBannerStrip::Create(_bannerId, _bannerWidth, _bannerHeight, [this] { OnBannerClick(); });
        _strip->gameObject().SetActive(true);
        _strip->Place(_bannerPos == BannerPos::TOP);
        _bannerShown = true;
        BannerSdkListener* l = _bannerListener;
        std::string placementId = _bannerId;
        AdCallbackInfo info = TestInfo(placementId);
        Post([l, placementId, info] {
            if (l) l->onBannerAdImpress(placementId, info);
        });
    } else if (want && _strip && _strip->Top() != (_bannerPos == BannerPos::TOP)) {
        _strip->Place(_bannerPos == BannerPos::TOP);
    } else if (!want && _bannerShown) {
        if (_strip) _strip->gameObject().SetActive(false);
        _bannerShown = false;
    }
}

// The advert is copied before the reset, as the callbacks need its fields, and clearing it lets
// the next Show through.
void TestMediationSdk::OnClose() {
    std::lock_guard lock(_mutex);
    if (!_advert || !_advert->started) return;
    Advert a = *_advert;
    _advert.reset();
    if (TestAdOverlay* overlay = _overlay.get()) eng::GameObject::Destroy(overlay->gameObject());
    _overlay = nullptr;
    AdCallbackInfo info = TestInfo(a.placementId);
    std::string placementId = a.placementId;
    if (a.kind == Kind::Rewarded) {
        // The clock is tested as well as the flag: a close at 5.0 s that comes before that frame's
        // step has set the flag still counts as earned.
        bool rewarded = a.rewarded || Now() - a.shownAt >= _options.rewardSeconds;
        RewardedVideoSdkListener* l = _rewardListener;
        Post([l, placementId, rewarded, info] {
            if (l) l->onRewardedVideoAdPlayClosed(placementId, rewarded, info);
        });
    } else {
        InterstitialSdkListener* l = _interListener;
        Post([l, placementId, info] {
            if (!l) return;
            l->onInterstitialAdEndPlayingVideo(placementId, info);
            l->onInterstitialAdClose(placementId, info);
        });
    }
}

void TestMediationSdk::OnClick() {
    std::lock_guard lock(_mutex);
    if (!_advert || !_advert->started) return;
    std::string placementId = _advert->placementId;
    AdCallbackInfo info = TestInfo(placementId);
    if (_advert->kind == Kind::Rewarded) {
        RewardedVideoSdkListener* l = _rewardListener;
        Post([l, placementId, info] {
            if (l) l->onRewardedVideoAdPlayClicked(placementId, info);
        });
    } else {
        InterstitialSdkListener* l = _interListener;
        Post([l, placementId, info] {
            if (l) l->onInterstitialAdClick(placementId, info);
        });
    }
}

void TestMediationSdk::OnBannerClick() {
    std::lock_guard lock(_mutex);
    // _bannerShown is the drawn state, so after HideBanner a tap still counts until the next step
    // has hidden the strip.
    if (!_bannerShown) return;
    BannerSdkListener* l = _bannerListener;
    std::string placementId = _bannerId;
    AdCallbackInfo info = TestInfo(placementId);
    Post([l, placementId, info] {
        if (l) l->onBannerAdClick(placementId, info);
    });
}

}  // namespace PlinthNS::testsdk
