/*
 * Connects the cash-out center, the attribution kit and the ads bridge to the game's event bus.
 * Init registers the callbacks, the attribution report then starts the center, and the center
 * answers through OpenZav with its configuration and callback manager. A collect opens its screen
 * through ShowCollectPanel, its advert goes out under the event's name, and the GIVEN event with
 * that same name reports success back. Several callbacks capture this object, so Dispose has to
 * withdraw them before it is destroyed.
 */
#include "sdk/GameZavController.h"

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "plinth/AttributionInfo.h"
#include "plinth/Plinth.h"
#include "sdk/IGameAD.h"
#include "sdk/UIPPCollectData.h"
#include "zav/ZavBase.h"
#include "zav/ZavLanguage.h"
#include "zav/ZavSdk.h"

namespace game {

using ZavNS::ZavSdk;

namespace {

// The registry is asked for the bridge only after it is known to exist, to be running and to have
// a binding. In the other cases the result is null, which OnShowADHandler treats like an advert
// that is not ready.
IGameAD* RegistryAds() {
    eng::ServiceRegistry* registry = eng::ServiceRegistry::Main();
    if (!registry || !registry->Running() || !registry->IsBound<IGameAD>()) return nullptr;
    return &registry->Get<IGameAD>();
}

}  // namespace

GameZavController::GameZavController() : _adController(RegistryAds()) { Init(); }

GameZavController::GameZavController(IGameAD& adController) : _adController(&adController) { Init(); }

GameZavController::~GameZavController() { Dispose(); }

// The constructors already call this, and it is also public through the interface, so _wired keeps
// a repeated call from subscribing twice.
void GameZavController::Init() {
    if (_wired) return;
    _wired = true;
    // Without the center's object there is nothing to hand the delegates to: the cash layer stays
    // closed, and the events below are dropped just as a closed center drops them.
    if (ZavSdk::instance) {
        ZavSdk::SetShowAdDelegate([this](const std::string& eventName) { OnShowADHandler(eventName); });
        ZavSdk::SetCollectLogDelegate(&GameZavController::OnCollectHandler);
        ZavSdk::SetZavUIInterface(this);
    }
    // Registered even without a center object, since GetAttribution is what calls ZavSdk::Init.
    PlinthNS::Plinth::SetAttributionInfoListener(
        [this](const PlinthNS::AttributionInfo& info) { GetAttribution(info); });
    _onRewardAD = eng::EventBus::Main().Subscribe(events::EADEvent::Event, this, &GameZavController::OnRewardADHandler);
}

void GameZavController::Dispose() {
    if (!_wired) return;
    _wired = false;
    _onRewardAD.Dispose();
    PlinthNS::Plinth::SetAttributionInfoListener(nullptr);
    // The center's delegates are cleared only while this object is still its UI interface, so a
    // controller that registered later keeps its own.
    if (ZavSdk* sdk = ZavSdk::instance; sdk && sdk->zavUIInterface == this) {
        sdk->zavUIInterface = nullptr;
        sdk->showRewardAdDelegate = nullptr;
        sdk->collectLog = nullptr;
    }
    _zavCallbackManager = nullptr;
    _config.reset();
    _adController = nullptr;
}

bool GameZavController::HasZav() const { return ZavSdk::zavStatus == ZavNS::ZavStatus::ZAV_OPEN; }

void GameZavController::ShowZavEvent(const std::string& eventName) {
    _eventLine.assign("ShowZavEvent:").append(eventName);
    eng::log::Info(_eventLine);
    ZavSdk::ShowCollectWithEvent(eventName);
}

void GameZavController::OpenRule(int) {
    eng::EventBus::Main().Raise(events::U2GPPRule::Event, events::U2GPPRule{true});
}

void GameZavController::ShowTixian() {
    eng::EventBus::Main().Raise(events::U2GPPCashOut::Event, events::U2GPPCashOut{{}, true});
}

// The configuration and manager are stored before the event goes out, so a listener that asks this
// controller for them finds the new ones. The event carries no payload, which PPCollectUI takes as
// closing without payment.
void GameZavController::OpenZav(std::shared_ptr<const ZavNS::ZavConfig> config,
                                ZavNS::ZavCallbackManager& zavCallbackManager) {
    eng::log::Info("----------> OpenZav");
    _config = std::move(config);
    _zavCallbackManager = &zavCallbackManager;
    eng::EventBus::Main().Raise(events::EZavAdCollect::Event);
}

// The name and result are stored before the screen is asked to open, so EventName and Result
// already describe this collect. The name is also what OnRewardADHandler later compares with the
// advert's placement.
void GameZavController::ShowCollectPanel(const std::string& name, const ZavNS::CanShowResult& result) {
    _eventName = name;
    _result = result;
    _hasResult = true;
    auto data = std::make_shared<UIPPCollectData>(UIPPCollectData{result, _zavCallbackManager, name});
    eng::EventBus::Main().Raise(events::U2GPPCollect::Event, events::U2GPPCollect{true, std::move(data)});
}

void GameZavController::CollectAdFinish(bool isSuccess) {
    eng::EventBus::Main().Raise(events::EZavAdCollect::Event, events::EZavAdCollect{isSuccess});
}

// An absent network name becomes an empty string. The two result handlers are static members, so
// the center receives no pointer to this object through them.
void GameZavController::GetAttribution(const PlinthNS::AttributionInfo& info) {
    ZavNS::ZavBase::Log("get attribution correct");
    PlinthNS::StaticInfo staticInfo = PlinthNS::Plinth::GetStaticInfo();
    ZavNS::InitInfo initInfo{staticInfo.gameName, staticInfo.idfa, std::string(eng::Platform::Version()),
                             staticInfo.deviceid, info.network.value_or("")};
    ZavSdk::Init(initInfo, &GameZavController::OpenZavSuccess, &GameZavController::OpenZavFail);
    ZavNS::ZavLanguage::SetLanguage(ZavNS::ZAV_LANGUAGE::en);
}

// The event name doubles as the advert's placement, which allows the later match. With no bridge
// or no ready advert, failure is reported at once, so the collect is not left waiting for a
// callback.
void GameZavController::OnShowADHandler(const std::string& eventName) {
    if (_adController && _adController->IsRewardReadyAD())
        _adController->ShowRewardAd(eventName, false);
    else
        ZavSdk::CollectAdFinish(false);
}

void GameZavController::OnCollectHandler(const std::string& eventName, const std::map<std::string, std::string>& params) {
    PlinthNS::Plinth::Log(eventName, params);
}

void GameZavController::OpenZavSuccess(std::shared_ptr<const ZavNS::ZavConfig>) {
    eng::EventBus::Main().Raise(events::EZAVOpen::Event, events::EZAVOpen{true});
}

void GameZavController::OpenZavFail(const std::string&) {}

// The bus delivers the adverts of every placement here, so all but the current collect's reward
// are filtered out. With "Gift" as the last opened collect, GIVEN for "Gift" reports success,
// while CLOSE for "Gift" or GIVEN for "AdPlace_Inst" does nothing.
void GameZavController::OnRewardADHandler(const std::any& payload) {
    const auto* e = eng::As<events::EADEvent>(payload);
    if (!e || e->Status != events::ADStatus::GIVEN || _eventName.empty() || e->ADUnitID != _eventName) return;
    ZavSdk::CollectAdFinish(true);
}

}  // namespace game
