#include "ui/InfoUIController.h"

#include "controller/ICamera.h"
#include "controller/ITheme.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "progress/ILevel.h"
#include "ui/ScreenDump.h"

namespace game {

InfoUIController::InfoUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera, ILevel& level)
    : UIController<InfoUI>(vfs), _theme(&theme), _level(&level), _camera(&camera) {
    _theme->RegisterPositive(this, &InfoUIController::OnPositive);
    _theme->RegisterNegative(this, &InfoUIController::OnNegative);
    eng::EventBus::Main().Register(events::U2UChangeUI::Event, this, &InfoUIController::OnChangeUIHandler);
    ScreenDump::Track(Name);
}

InfoUIController::~InfoUIController() { Unhook(); }

void InfoUIController::Unhook() {
    if (_theme) {
        _theme->RemovePositive(this, &InfoUIController::OnPositive);
        _theme->RemoveNegative(this, &InfoUIController::OnNegative);
    }
    eng::EventBus::Main().Remove(events::U2UChangeUI::Event, this, &InfoUIController::OnChangeUIHandler);
}

void InfoUIController::Dispose() {
    Unhook();
    _theme = nullptr;
    _level = nullptr;
    _camera = nullptr;
    UIController<InfoUI>::Dispose();
}

eng::Task<> InfoUIController::PreLoad(bool visible) {
    co_await LoadView(AssetKey);
    SetActive(visible);
    InfoUI* view = UI.get();
    if (!view) co_return;
    view->SetCamera(_camera->GetUICamera());
    view->SetNegative(_theme->GetNegativesColor());
}

void InfoUIController::OnChangeUIHandler(const std::any& payload) {
    const auto* e = eng::As<events::U2UChangeUI>(payload);
    InfoUI* view = UI.get();
    if (!e || !view || e->Name != Name) return;
    SetActive(e->Open);
    if (e->Open) view->Show(_level->MinValue(), _level->MaxValue());
}

void InfoUIController::OnPositive(const eng::Color&) {}

void InfoUIController::OnNegative(const eng::Color& color) {
    if (InfoUI* view = UI.get()) view->SetNegative(color);
}

}  // namespace game
