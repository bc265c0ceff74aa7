#include "ui/TipUIController.h"

#include "controller/ICamera.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "ui/ScreenDump.h"

namespace game {

TipUIController::TipUIController(eng::AssetLoader& vfs, ICamera& camera) : UIController<TipUI>(vfs), _camera(&camera) {
    eng::EventBus::Main().Register(events::U2UChangeUI::Event, this, &TipUIController::OnChangeUIHandler);
    ScreenDump::Track(Name);
}

TipUIController::~TipUIController() {
    eng::EventBus::Main().Remove(events::U2UChangeUI::Event, this, &TipUIController::OnChangeUIHandler);
}

void TipUIController::Dispose() {
    eng::EventBus::Main().Remove(events::U2UChangeUI::Event, this, &TipUIController::OnChangeUIHandler);
    _camera = nullptr;
    UIController<TipUI>::Dispose();
}

eng::Task<> TipUIController::PreLoad(bool visible) {
    co_await LoadView(AssetKey);
    SetActive(visible);
    if (TipUI* view = UI.get()) view->SetCamera(_camera->GetUICamera());
}

void TipUIController::OnChangeUIHandler(const std::any& payload) {
    const auto* e = eng::As<events::U2UChangeUI>(payload);
    TipUI* view = UI.get();
    if (!e || !view || e->Name != Name) return;
    SetActive(e->Open);
    if (e->Open) view->Show(NoAds).Forget();
}

}  // namespace game
