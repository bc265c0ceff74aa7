/*
 * Loads four cash screens as hidden instances and switches each one on or off when its event
 * arrives. The constructor registers the view types and subscribes, PreLoad fills the map of
 * screens, and the handlers look views up there through Shown. Events can therefore come before
 * the views exist: a collect request is kept and replayed at the end of PreLoad, while the other
 * three have no effect until their screen is in place.
 */
#include "sdk/PPUIController.h"

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/scene/AssetError.h"
#include "engine/scene/ComponentTypes.h"
#include "engine/scene/GameObject.h"
#include "sdk/PPCashOutUI.h"
#include "sdk/PPLoginUI.h"
#include "sdk/PPRuleUI.h"
#include "ui/ScreenDump.h"

namespace game {

namespace {

// Each name serves as component type, map key and file name alike: PPRuleUI leads to
// Assets/Asset/Prefab/UI/PPRuleUI.prefab.
constexpr const char* CollectName = "PPCollectUI";
constexpr const char* RuleName = "PPRuleUI";
constexpr const char* LoginName = "PPLoginUI";
constexpr const char* CashOutName = "PPCashOutUI";

}  // namespace

template <class T>
eng::Task<> PPUIController::UIInfo::Load(eng::AssetLoader& vfs, const std::string& name) {
    ResPath = std::string(Folder) + name + ".prefab";
    Asset = co_await vfs.LoadAsync(ResPath);
    T* view = nullptr;
    // If no instance can be made, the asset is released before the error goes on to the caller,
    // and UI is not set.
    try {
        view = &Asset.InstantiateRoot<T>(nullptr, "view");
    } catch (...) {
        Asset.Release();
        throw;
    }
    view->gameObject().SetActive(false);
    UI = view;
}

// Asset and view are tested separately, so an entry whose loading never finished can be unloaded
// too.
void PPUIController::UIInfo::Unload() {
    if (Asset) Asset.Release();
    if (BaseUI* view = UI.get()) eng::GameObject::Destroy(view->gameObject());
    UI = nullptr;
}

PPUIController::PPUIController(eng::AssetLoader& vfs) : UIController<PPCollectUI>(vfs) {
    using eng::ComponentTypes;
    ComponentTypes::Register<PPCollectUI>(CollectName);
    ComponentTypes::Register<PPCashOutUI>(CashOutName);
    ComponentTypes::Register<PPLoginUI>(LoginName);
    ComponentTypes::Register<PPRuleUI>(RuleName);
    using Handler = void (PPUIController::*)(const std::any&);
    const std::pair<std::string_view, Handler> handlers[] = {
        {events::U2GPPCollect::Event, &PPUIController::OnPPCollectHandler},
        {events::U2GPPLogin::Event, &PPUIController::OnPPLoginHandler},
        {events::U2GPPRule::Event, &PPUIController::OnPPRuleHandler},
        {events::U2GPPCashOut::Event, &PPUIController::OnPPCashOutHandler}};
    for (const auto& [name, handler] : handlers) _handlers.push_back(eng::EventBus::Main().Subscribe(name, this, handler));
    for (const char* name : {CollectName, CashOutName, LoginName, RuleName}) ScreenDump::Track(name);
}

void PPUIController::Dispose() {
    // The subscriptions are dropped first, so that no event reaches a handler while the screens
    // are being taken down.
    _handlers.clear();
    for (auto& [name, info] : _dicPPInfo) info.Unload();
    _dicPPInfo.clear();
    // The collect screen went with its UIInfo.
    UI = nullptr;
    UIController<PPCollectUI>::Dispose();
}

eng::Task<> PPUIController::PreLoad(bool) {
    // Load works on its map entry across the wait; std::map keeps entries in place when others are
    // added.
    co_await _dicPPInfo[CollectName].Load<PPCollectUI>(*Vfs, CollectName);
    UI = dynamic_cast<PPCollectUI*>(_dicPPInfo[CollectName].UI.get());
    co_await _dicPPInfo[RuleName].Load<PPRuleUI>(*Vfs, RuleName);
    co_await _dicPPInfo[LoginName].Load<PPLoginUI>(*Vfs, LoginName);
    co_await _dicPPInfo[CashOutName].Load<PPCashOutUI>(*Vfs, CashOutName);
    // Must be set before the replay below, or the handler would merely store the request again.
    _loaded = true;
    if (_earlyCollect) {
        const events::U2GPPCollect early = std::move(*_earlyCollect);
        _earlyCollect.reset();
        OnPPCollectHandler(early);
    }
}

// Returns the view when hiding as well as when showing, so callers check Open before passing data
// on. An unknown or unloaded name gives null and changes nothing.
BaseUI* PPUIController::Shown(const std::string& name, bool open) {
    auto it = _dicPPInfo.find(name);
    BaseUI* view = it == _dicPPInfo.end() ? nullptr : it->second.UI.get();
    if (view) view->gameObject().SetActive(open);
    return view;
}

void PPUIController::OnPPCollectHandler(const std::any& payload) {
    const auto* e = eng::As<events::U2GPPCollect>(payload);
    if (!e) return;
    if (!_loaded) {
        // The latest request wins, as it would on a loaded screen.
        _earlyCollect = *e;
        return;
    }
    // The view is switched on first and receives its offer afterwards.
    auto* view = dynamic_cast<PPCollectUI*>(Shown(CollectName, e->Open));
    if (view && e->Open) view->OnShow(e->CollectPanel);
}

void PPUIController::OnPPCashOutHandler(const std::any& payload) {
    const auto* e = eng::As<events::U2GPPCashOut>(payload);
    if (!e) return;
    auto* view = dynamic_cast<PPCashOutUI*>(Shown(CashOutName, e->Open));
    if (view && e->Open) view->RefreshData();
}

void PPUIController::OnPPLoginHandler(const std::any& payload) {
    if (const auto* e = eng::As<events::U2GPPLogin>(payload)) Shown(LoginName, e->Open);
}

void PPUIController::OnPPRuleHandler(const std::any& payload) {
    if (const auto* e = eng::As<events::U2GPPRule>(payload)) Shown(RuleName, e->Open);
}

}  // namespace game
