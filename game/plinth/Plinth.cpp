/*
 * Runs the kit from a single component: it fetches the config, starts analytics, adverts and
 * attribution, drives them every frame and undoes it all at the end. Awake claims `instance` and
 * subscribes Update; the first Update calls Init, which asks for the config, and RunAfterGetConfig
 * starts the services and sets `hasInit`. Until then Update drives none of them. The Log overloads
 * turn their arguments into a record or a span of fields and pass it to the one analytics object.
 */
#include "plinth/Plinth.h"

#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/format/Number.h"
#include "engine/runner/Dump.h"
#include "engine/scene/GameObject.h"
#include "plinth/InstallAttributionHelper.h"
#include "plinth/MainThreadDispatcher.h"
#include "plinth/PlinthAd.h"
#include "plinth/PlinthAnalytics.h"
#include "plinth/PlinthBase.h"
#include "plinth/PlinthEvent.h"
#include "plinth/testsdk/TestMediationSdk.h"

namespace PlinthNS {

// Set by Awake and cleared by OnDestroy; null means that no kit is running.
Plinth* Plinth::instance = nullptr;
std::optional<PlinthConfig> Plinth::config;

namespace {

constexpr const char* kUrlKey = "analytics.url";
constexpr const char* kChnUrlKey = "analytics.chn_url";
// EndRun removes the sections by these names, so they must match the ones spelled out in
// AddDumpSections.
constexpr const char* kDumpSections[] = {"ads", "analytics", "attribution"};

// A function-local static is built on first use, so the order in which source files are
// initialized does not matter. It holds a pointer so that EndRun can destroy the helper and a
// later run gets a new one.
std::unique_ptr<AttributionHelper>& AttributionSlot() {
    static std::unique_ptr<AttributionHelper> helper;
    return helper;
}

std::string MediationName() { return testsdk::TestMediationSdk::SdkName; }
std::string MediationVersion() { return testsdk::TestMediationSdk::SdkVersion; }

}  // namespace

// Creates the helper on demand, which lets a listener be set before Init has run. The reference is
// good only until EndRun empties the slot, so callers should ask again and not keep it.
AttributionHelper& Plinth::Attribution() {
    auto& slot = AttributionSlot();
    if (!slot) slot = std::make_unique<InstallAttributionHelper>();
    return *slot;
}

namespace {

// Declared as the program starts, not when the kit wakes: a run that ends before that must not
// call the kit's settings unknown.
const bool g_settingsDeclared = [] {
    eng::Settings::Known(kUrlKey);
    eng::Settings::Known(kChnUrlKey);
    testsdk::TestMediationSdk::Options::Declare();
    testsdk::TestAttributionSdk::Options::Declare();
    return true;
}();

}  // namespace

void Plinth::Awake() {
    // A second kit object removes itself before it subscribes or registers anything, and the same
    // test in OnDestroy keeps its end from shutting down the first.
    if (instance && instance != this) {
        eng::GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
    gameObject().DontDestroyOnLoad();
    AddDumpSections();
    // Its waits count frame times; each tells a sleeping loop when it next ends (LoopWake::DueIn).
    _update = eng::FrameUpdates::Main().Subscribe([this] { Update(); }, 0, eng::FrameUpdates::Cadence::WhenAwake);
}

void Plinth::OnDestroy() {
    if (instance != this) return;
    // Goes first, so that no frame update reaches services that are being taken down.
    _update.Dispose();
    EndRun();
    instance = nullptr;
}

void Plinth::EndRun() {
    // The sections read the services reset below. The attribution one would even create a new
    // helper if a dump were taken after the slot is emptied.
    for (const char* name : kDumpSections) eng::Dump::RemoveSection(name);
    // The SDK's threads end here, before anything they call into goes.
    PlinthAd::UseAdapter(PlinthAd::DefaultAdapter());
    AttributionSlot().reset();
    PlinthAnalytics::Main().Reset();
    PlinthLogItem::RestartSequence();
    // This state is static and outlives the component; left in place, the debug flag, the callback
    // and the config would carry over into the next run.
    PlinthBase::SetDebug(false);
    PlinthConfig::configCallback = nullptr;
    config.reset();
}

void Plinth::AddDumpSections() {
    eng::Dump::AddSection("ads", [] { return PlinthAd::Describe(); });
    eng::Dump::AddSection("analytics", [] { return PlinthAnalytics::Main().Describe(); });
    eng::Dump::AddSection("attribution", [] {
        const auto& info = Attribution().info;
        // Until attribution info has arrived, the section shows a JSON null.
        return info ? info->ToJson() : eng::Json(nullptr);
    });
}

void Plinth::Init() {
    if (_initStarted) return;
    // Set before the config is requested, so the updates that pass while it is awaited do not
    // request it again. It is not cleared on failure, so this component asks only once.
    _initStarted = true;
    // Added before any SDK starts, because work enqueued while no dispatcher exists is dropped.
    gameObject().AddComponent<MainThreadDispatcher>();
    PlinthConfig::GetConfig(GetGuard(), [this](std::optional<PlinthConfig> c) { RunAfterGetConfig(std::move(c)); });
}

void Plinth::RunAfterGetConfig(std::optional<PlinthConfig> c) {
    config = std::move(c);
    // Without a config `hasInit` stays false, so Update returns early for as long as this
    // component lives.
    if (!config) {
        eng::log::Error("Plinth fail to get any config from file or code");
        return;
    }
    // Refers into the static `config`, so it stays valid until EndRun resets that.
    const PlinthConfig& cfg = *config;
    PlinthBase::SetDebug(cfg.debug);

    PlinthAnalytics& analytics = PlinthAnalytics::Main();
    // Both addresses are handed over first and SetChn then picks between them, so the check on
    // PostUrl has to come after both steps.
    analytics.SetEndpoints(eng::Settings::GetString(kUrlKey), eng::Settings::GetString(kChnUrlKey));
    if (cfg.chn) {
        eng::log::Info("set to upload log to chn");
        analytics.SetChn();
    }
    if (analytics.PostUrl().empty())
        eng::log::Info(std::string("Plinth: no analytics endpoint set (") + (cfg.chn ? kChnUrlKey : kUrlKey) +
                       "); events stay queued, at most 1000, and nothing is sent");

    AttributionHelper& attribution = Attribution();
    eng::log::Info(std::string("init sdk with ") + SDK_VERSION + " " + attribution.getAttrName() + " " +
                   MediationVersion());
    PlinthBase::Log(std::string("init sdk with ") + SDK_VERSION + cfg.toString());

    PlinthAd::InitWithConfig(cfg);
    attribution.Init(gameObject(), cfg);

    // Needs the device id from the attribution helper, so it follows that helper's Init.
    staticInfo = StaticInfo::Build(cfg.gameName, attribution.GetAttributionDeviceId());
    // Handed over before GAME_START is logged, so the first event of the run already has it
    // available.
    analytics.SetStaticInfo(staticInfo);

    // The values are text, so the flag is spelled out and a missing adtag becomes an empty string.
    // One key is built from the SDK's name: a name of "x" would give "x_version".
    Log(PlinthEvent::GAME_START, PlinthParams{{"model", staticInfo.model},
                                              {"band", staticInfo.band},
                                              {"version", std::string(SDK_VERSION)},
                                              {"debug", cfg.debug ? "True" : "False"},
                                              {"attr_name", attribution.getAttrName()},
                                              {"attr_version", attribution.getAttrVersion()},
                                              {MediationName() + "_version", MediationVersion()},
                                              {"channel", cfg.attributionChannel},
                                              {"adtag", cfg.adtag.value_or("")}});
    _heartbeat.StartToSend(GetGuard());
    // Set last, so Update never drives a service that has not been set up.
    hasInit = true;
}

void Plinth::Update() {
    // Init runs on the first update and not in Awake, so a config callback or attribution listener
    // set in between is in place before the config is requested.
    if (!_initStarted) Init();
    if (!hasInit) return;
    PlinthAnalytics::Main().UpdateSend(GetGuard());
    PlinthAd::Update();
    Attribution().Update();
}

void Plinth::SetAttributionInfoListener(AttributionHelper::Listener listener) {
    Attribution().attributionInfoDelegate = std::move(listener);
}

// Empty until the helper has its info; asking early is allowed and creates the helper.
std::optional<AttributionInfo> Plinth::GetAttributionInfo() { return Attribution().info; }

void Plinth::Log(std::string_view eventName) { Log(PlinthLogItem(eventName)); }

void Plinth::Log(std::string_view eventName, const PlinthParams& params) { Log(PlinthLogItem(eventName, params)); }

void Plinth::Log(std::string_view eventName, const std::map<std::string, std::string>& params) {
    Log(PlinthLogItem(eventName, params));
}

// The overloads that build a PlinthLogItem end here; the span overload below goes to analytics
// directly and builds no such item.
void Plinth::Log(PlinthLogItem logItem) { PlinthAnalytics::Main().AddLog(logItem); }

void Plinth::Log(std::string_view eventName, std::span<const LogField> params) {
    // One per thread: any thread may log, and the text is copied into the queue before it returns.
    thread_local std::string value;
    // The string lives as long as its thread, so clearing it drops the previous event's text while
    // its buffer can be reused.
    value.clear();
    AppendValueText(value, params);
    const LogOpening opening(eventName, value);
    PlinthAnalytics::Main().AddLog(opening.Fields());
}

void Plinth::LogPaySuccess(const std::string& store, const std::string& transactionID, const std::string& productID,
                           const std::string& purchaseDate, double price, const std::string& priceString,
                           const std::string& currency) {
    // The price goes out twice: `priceString` exactly as the caller gave it, and `price` as text
    // made from the number.
    Log(PlinthEvent::PAY_SUCCESS, PlinthParams{{"store", store},
                                               {"transactionID", transactionID},
                                               {"productID", productID},
                                               {"purchaseDate", purchaseDate},
                                               {"currency", currency},
                                               {"priceString", priceString},
                                               {"price", eng::ShortestText(price)}});
}

// Returns a copy. With no kit running, or before the config has arrived, the caller gets a
// default-built StaticInfo and no error.
StaticInfo Plinth::GetStaticInfo() { return instance ? instance->staticInfo : StaticInfo{}; }

}  // namespace PlinthNS
