#include "ui/SettingUIController.h"

#include "controller/IAudio.h"
#include "controller/ICamera.h"
#include "controller/ITheme.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "progress/IGlobal.h"
#include "ui/ScreenDump.h"

namespace game {

SettingUIController::SettingUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera, IAudio& audio,
                                         IGlobal& global)
    : UIController<SettingUI>(vfs), _global(&global), _theme(&theme), _camera(&camera), _audio(&audio) {
    _theme->RegisterPositive(this, &SettingUIController::OnPositive);
    _theme->RegisterNegative(this, &SettingUIController::OnNegative);
    eng::EventBus& bus = eng::EventBus::Main();
    bus.Register(events::U2GSound::Event, this, &SettingUIController::OnSoundHandler);
    bus.Register(events::U2UChangeUI::Event, this, &SettingUIController::OnChangeUIHandler);
    ScreenDump::Track(Name);
}

SettingUIController::~SettingUIController() { Unhook(); }

void SettingUIController::Unhook() {
    if (_theme) {
        _theme->RemovePositive(this, &SettingUIController::OnPositive);
        _theme->RemoveNegative(this, &SettingUIController::OnNegative);
    }
    eng::EventBus& bus = eng::EventBus::Main();
    bus.Remove(events::U2GSound::Event, this, &SettingUIController::OnSoundHandler);
    bus.Remove(events::U2UChangeUI::Event, this, &SettingUIController::OnChangeUIHandler);
}

void SettingUIController::Dispose() {
    Unhook();
    _global = nullptr;
    _theme = nullptr;
    _camera = nullptr;
    _audio = nullptr;
    UIController<SettingUI>::Dispose();
}

eng::Task<> SettingUIController::PreLoad(bool visible) {
    co_await LoadView(AssetKey);
    SetActive(visible);
    SettingUI* view = UI.get();
    if (!view) co_return;
    view->SetCamera(_camera->GetUICamera());
    view->SetPositive(_theme->GetPositivesColor());
    view->SetNegative(_theme->GetNegativesColor());
}

void SettingUIController::OnSoundHandler(const std::any&) {
    _global->SetMute(!_global->Mute());
    const bool mute = _global->Mute();
    if (SettingUI* view = UI.get()) view->SetSoundMute(mute);
    _audio->SetMute(mute);
}

void SettingUIController::OnChangeUIHandler(const std::any& payload) {
    const auto* e = eng::As<events::U2UChangeUI>(payload);
    SettingUI* view = UI.get();
    if (!e || !view) return;
    if (e->Name == Name) {
        SetActive(e->Open);
        if (e->Open) view->Show(_global->Mute());
    } else if ((e->Name == "ResetUI" || e->Name == "InfoUI") && e->Open) {
        SetActive(false);
    }
}

void SettingUIController::OnPositive(const eng::Color& color) {
    if (SettingUI* view = UI.get()) view->SetPositive(color);
}

void SettingUIController::OnNegative(const eng::Color& color) {
    if (SettingUI* view = UI.get()) view->SetNegative(color);
}

}  // namespace game
