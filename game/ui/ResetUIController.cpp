#include "ui/ResetUIController.h"

#include "controller/ICamera.h"
#include "controller/ITheme.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "ui/ScreenDump.h"

namespace game {

ResetUIController::ResetUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera)
    : UIController<ResetUI>(vfs), _theme(&theme), _camera(&camera) {
    _theme->RegisterPositive(this, &ResetUIController::OnPositive);
    _theme->RegisterNegative(this, &ResetUIController::OnNegative);
    eng::EventBus::Main().Register(events::U2UChangeUI::Event, this, &ResetUIController::OnChangeUIHandler);
    ScreenDump::Track(Name);
}

ResetUIController::~ResetUIController() { Unhook(); }

void ResetUIController::Unhook() {
    if (_theme) {
        _theme->RemovePositive(this, &ResetUIController::OnPositive);
        _theme->RemoveNegative(this, &ResetUIController::OnNegative);
    }
    eng::EventBus::Main().Remove(events::U2UChangeUI::Event, this, &ResetUIController::OnChangeUIHandler);
}

void ResetUIController::Dispose() {
    Unhook();
    _theme = nullptr;
    _camera = nullptr;
    UIController<ResetUI>::Dispose();
}

eng::Task<> ResetUIController::PreLoad(bool visible) {
    co_await LoadView(AssetKey);
    SetActive(visible);
    ResetUI* view = UI.get();
    if (!view) co_return;
    view->SetCamera(_camera->GetUICamera());
    view->SetNegative(_theme->GetNegativesColor());
}

void ResetUIController::OnChangeUIHandler(const std::any& payload) {
    const auto* e = eng::As<events::U2UChangeUI>(payload);
    if (!e || !UI) return;
    if (e->Name == Name)
        SetActive(e->Open);
    else if (e->Name == "SettingUI" && e->Open)
        SetActive(false);
}

void ResetUIController::OnPositive(const eng::Color&) {}

void ResetUIController::OnNegative(const eng::Color& color) {
    if (ResetUI* view = UI.get()) view->SetNegative(color);
}

}  // namespace game
