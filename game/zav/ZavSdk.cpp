/*
 * Runs the reward center's life from scene object to open or closed state. Awake makes one object
 * the instance, and Init starts loading the rules through ZavConfigManager, whose result comes
 * back to LoadConfigFinish. That either opens the center or ends in Close, which tells the host
 * through its fail callback. The static functions work through `instance`, and showing events or
 * counting ads also needs the status ZAV_OPEN. Separately, Awake asks the server for the time to
 * keep the daily counters.
 */
#include "zav/ZavSdk.h"

#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

#include "engine/scene/PrefabReader.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/scene/GameObject.h"
#include "zav/ZavBase.h"
#include "zav/ZavDump.h"

namespace ZavNS {

// Set by the first object's Awake and cleared by its OnDestroy; static callers must expect null.
ZavSdk* ZavSdk::instance = nullptr;
ZavStatus ZavSdk::zavStatus = ZavStatus::NOT_INIT;

namespace {

constexpr const char* kDebugSetting = "center.debug";

// Declared as the program starts, not at their first use: a run that ends before the center
// starts must not call its settings unknown.
const bool g_settingsDeclared = [] {
    eng::Settings::Known("center.base_url");
    eng::Settings::Known("center.secret");
    eng::Settings::Known(kDebugSetting);
    return true;
}();

// The environment wins over the setting, and an empty variable counts as unset.
std::string FromEnvOrSetting(const char* env, const char* key) {
    const char* value = std::getenv(env);
    if (value && *value) return value;
    return eng::Settings::GetString(key, "");
}

// Trailing slashes are cut so that the path's own slash is the only one at the join. Without a
// base the result is empty rather than a bare path, which HasServer relies on.
std::string Endpoint(std::string_view path) {
    std::string base = FromEnvOrSetting("LINKFALL_CENTER_URL", "center.base_url");
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) return {};
    return base + std::string(path);
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. On failure the
    // raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

std::string ZavSdk::RUlE_URL() { return Endpoint("/v1/rule/get"); }
std::string ZavSdk::CASH_URL() { return Endpoint("/v1/cash/review"); }
std::string ZavSdk::TIME_UTL() { return Endpoint("/timestamp"); }
bool ZavSdk::HasServer() { return !Endpoint("").empty(); }
std::string ZavSdk::SECRET() { return FromEnvOrSetting("LINKFALL_CENTER_SECRET", "center.secret"); }

ZavSdk::ZavSdk(bool d) : debug(d) {}

ZavSdk::~ZavSdk() = default;

void ZavSdk::Deserialize(const eng::PrefabReader& reader) { reader.Read(*this, eng::Field{"debug", &ZavSdk::debug}); }

void ZavSdk::Awake() {
    // A second object, such as one from a reloaded scene, removes itself before it touches any
    // shared state. Its OnDestroy then returns early, as it is not the instance.
    if (instance && instance != this) {
        ZavBase::Log("zav:object exists!");
        eng::GameObject::Destroy(gameObject());
        return;
    }
    gameObject().DontDestroyOnLoad();
    instance = this;
    // The scene object's switch, unless the settings say otherwise for this run.
    if (eng::Settings::Has(kDebugSetting)) debug = eng::Settings::GetBool(kDebugSetting, debug);
    ZavBase::SetDebug(debug);
    ZavDump::Install();
    zavCallbackManager = std::make_unique<ZavCallbackManager>(*this);
    achievementManager = std::make_unique<ZavAchievementManager>();
    // Comes after achievementManager is created, because the answer ends in ActiveDay, which uses
    // it without a check.
    if (HasServer()) CallWorldTime();
}

void ZavSdk::OnDestroy() {
    // A rejected duplicate must not take down the running center.
    if (instance != this) return;
    ZavDump::Remove();
    // A later object starts a new center from scratch.
    instance = nullptr;
    zavStatus = ZavStatus::NOT_INIT;
}

void ZavSdk::Init(const InitInfo& initInfo, OpenSuccess success, OpenFail fail) {
    if (!instance) {
        eng::log::Error("zav: Init without a ZavSdk object");
        if (fail) fail(kNotPassed);
        return;
    }
    // Stored before InnerInit, which can call the fail callback before it returns when no server
    // is set. A repeated Init replaces the callbacks but does not load again.
    instance->openZavSuccess = std::move(success);
    instance->openZavFail = std::move(fail);
    instance->InnerInit(initInfo);
}

// Set it before the rules arrive: OpenZav runs once, and an interface set later gets only the
// calls that follow.
void ZavSdk::SetZavUIInterface(ZavUIInterface* ui) {
    ZavBase::Log("set UI interface");
    if (!instance) {
        eng::log::Error("zav: SetZavUIInterface without a ZavSdk object");
        return;
    }
    instance->zavUIInterface = ui;
}

void ZavSdk::SetShowAdDelegate(ShowAdDelegate d) {
    if (instance) instance->showRewardAdDelegate = std::move(d);
    else eng::log::Error("zav: SetShowAdDelegate without a ZavSdk object");
}

// Must be set before the rules arrive to receive "zav_open" and "zav_status", as UploadLog does
// not keep events for later.
void ZavSdk::SetCollectLogDelegate(CollectLogDelegate d) {
    if (instance) instance->collectLog = std::move(d);
    else eng::log::Error("zav: SetCollectLogDelegate without a ZavSdk object");
}

void ZavSdk::InnerInit(const InitInfo& info) {
    // Loading starts at most once for each object, even after it ended in Close.
    if (hasInit) return;
    initInfo = info;
    ZavBase::Log("zav:init the sdk object!");
    hasInit = true;
    zavStatus = ZavStatus::INITING;
    if (!HasServer()) {
        // Playing without a center is a choice, not a failure: nothing is sent, nothing is retried.
        eng::log::Info("zav: no center server is set (center.base_url or LINKFALL_CENTER_URL); the center is off");
        Close();
        return;
    }
    _configManager = std::make_unique<ZavConfigManager>(
        GetGuard(), [this](std::shared_ptr<const ZavConfig> config) { LoadConfigFinish(std::move(config)); },
        initInfo);
    // Called only after _configManager is assigned, because LoadConfigFinish reads the failure
    // reason through it.
    _configManager->LoadConfig();
}

// The status changes first, so the host already sees ZAV_CLOSE inside its callback.
void ZavSdk::Close() {
    zavStatus = ZavStatus::ZAV_CLOSE;
    if (openZavFail) openZavFail(kNotPassed);
}

// Opens only with a configuration whose code is 0 and whose rules can be used; every other outcome
// goes to Close.
void ZavSdk::LoadConfigFinish(std::shared_ptr<const ZavConfig> config) {
    // Whatever the debug switch says, a center that does not open leaves one line saying why.
    if (!config) {
        std::string why = _configManager ? _configManager->LastFailure() : std::string();
        eng::log::Warning("zav: the center did not open: " + (why.empty() ? std::string("no rules") : why) +
                          ", and no cached rules could be used");
        Close();
        return;
    }
    zavConfig = std::move(config);
    // Sent before the code is judged, so a refusal is reported too, with "is_open" as "0".
    UploadLog("zav_open", {{"zav_sdk_version", ZAV_SDK_VERSION}, {"is_open", zavConfig->code == 0 ? "1" : "0"}});
    if (zavConfig->code != 0) {
        eng::log::Warning("zav: the center did not open: the server answered code " + std::to_string(zavConfig->code) +
                          (zavConfig->message.empty() ? "" : " (\"" + zavConfig->message + "\")"));
        Close();
        return;
    }
    // Both OpenZav and the ZavPopManager constructor throw on a configuration that cannot be used;
    // here that closes the center instead of ending the program.
    try {
        OpenZav();
    } catch (const std::exception& e) {
        eng::log::Error(std::string("zav: the rule configuration is unusable: ") + e.what());
        Close();
        return;
    }
    // Set only after OpenZav has returned, so an event raised while the interface opens is still
    // ignored by ShowCollectWithEvent.
    zavStatus = ZavStatus::ZAV_OPEN;
    if (openZavSuccess) openZavSuccess(zavConfig);
    eng::Json all = eng::Json::object();
    for (const auto& [key, value] : achievementManager->GetAllAchievement()) all[key] = value;
    UploadLog("zav_status", {{"archieves", ZavBase::JsonText(all)}});
}

void ZavSdk::OpenZav() {
    if (zavConfig->items.empty()) throw std::invalid_argument("the configuration has no cash-out items");
    // Built before the interface is opened, so bad rules throw while the interface is still
    // untouched. The member is assigned last and stays empty if anything here throws.
    auto popManager = std::make_unique<ZavPopManager>(zavConfig, *achievementManager);
    eng::log::Info("open zav for " + (zavUIInterface ? TypeName(typeid(*zavUIInterface)) : std::string("no UI")) + " " +
                   zavConfig->ToString() + " " + TypeName(typeid(*zavCallbackManager)));
    if (zavUIInterface) zavUIInterface->OpenZav(zavConfig, *zavCallbackManager);
    zavPopManager = std::move(popManager);
}

// An event that arrives before the center is open is dropped, not queued.
void ZavSdk::ShowCollectWithEvent(const std::string& name) {
    if (!instance || zavStatus != ZavStatus::ZAV_OPEN || !instance->zavPopManager) return;
    CanShowResult result = instance->zavPopManager->CanShow(name);
    if (!result.canShow) {
        ZavBase::Log("event " + name + " can't show as the poprule block.besause " + result.reason);
        return;
    }
    if (instance->zavUIInterface) instance->zavUIInterface->ShowCollectPanel(name, result);
}

void ZavSdk::CollectAdFinish(bool isSuccess) {
    if (!instance || zavStatus != ZavStatus::ZAV_OPEN) return;
    // Counters are saved before the interface is told, so it reads the new numbers. A failed ad
    // changes no counter but is still passed on.
    if (isSuccess) {
        instance->achievementManager->AddAchievement(ZavAchievementManager::kShowAdNumber, 1)
            .AddAchievement(ZavAchievementManager::kTodayShowAdNumber, 1)
            .Save();
    }
    if (instance->zavUIInterface) instance->zavUIInterface->CollectAdFinish(isSuccess);
}

// The instance keeps ownership. Check for null, and do not hold the pointer beyond the ZavSdk
// object.
ZavAchievementManager* ZavSdk::GetAchievementManager() {
    return instance ? instance->achievementManager.get() : nullptr;
}

InitInfo ZavSdk::GetInitInfo() { return instance ? instance->initInfo : InitInfo{}; }

void ZavSdk::UploadLog(const std::string& eventName, const StringMap& params) {
    if (!instance) return;
    // The JSON text serves only the debug log; the host's delegate receives the event either way.
    if (instance->debug) {
        eng::Json json = eng::Json::object();
        for (const auto& [key, value] : params) json[key] = value;
        ZavBase::Log("upload log:" + eventName + " " + ZavBase::JsonText(json));
    }
    if (instance->collectLog) instance->collectLog(eventName, params);
}

// Asked once, with no retry. On an error or an unusable answer the day counters stay as they were.
void ZavSdk::CallWorldTime() {
    ZavBase::HttpGET(
        GetGuard(), TIME_UTL(),
        [this](const std::string& body) {
            std::string why;
            std::optional<eng::Json> answer = eng::ParseJson(body, &why);
            int64_t millis = 0;
            if (!answer || !eng::ReadInt64(*answer, "timestamp", millis, &why)) {
                ZavBase::Log("cal timestamp error " + std::to_string(ZavCallbackManager::kBadAnswer) + " " + why);
                return;
            }
            std::optional<std::string> date = ZavBase::LocalDateOfMillis(millis);
            if (!date) {
                ZavBase::Log("cal timestamp error " + std::to_string(ZavCallbackManager::kBadAnswer) + " timestamp " +
                             std::to_string(millis) + " is out of range");
                return;
            }
            ZavBase::Log("call timestamp succes and get " + *date);
            ActiveDay(*date);
        },
        [](int64_t code, const std::string& error) {
            ZavBase::Log("cal timestamp error " + std::to_string(code) + " " + error);
        });
}

// The first day ever sets the count to 1. A different date adds one and clears today's counters,
// so 4 active days become 5 with 0 ads today; the same date changes nothing. Dates are compared
// only for being different, so an earlier date also counts as a new day.
void ZavSdk::ActiveDay(const std::string& date) {
    ZavAchievementManager& a = *achievementManager;
    if (a.GetAchievement(ZavAchievementManager::kActiveDay) == 0) {
        a.SetAchievement(ZavAchievementManager::kActiveDay, 1).SetAchievementText(ZavAchievementManager::kLastDate, date);
    } else if (date != a.GetAchievementText(ZavAchievementManager::kLastDate, "0000-00-00")) {
        a.AddAchievement(ZavAchievementManager::kActiveDay, 1)
            .SetAchievementText(ZavAchievementManager::kLastDate, date)
            .SetAchievement(ZavAchievementManager::kTodayShowAdNumber, 0)
            .SetAchievement(ZavAchievementManager::kTodayGetCashNumber, 0);
    }
    a.Save();
}

}  // namespace ZavNS
