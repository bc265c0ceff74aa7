#pragma once
#include <any>

#include "controller/ICamera.h"
#include "controller/ITheme.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Subscription.h"
#include "ui/ScreenDump.h"
#include "ui/UIController.h"

namespace game {

// The base of the overlay screens that take the theme's colours and open and close on
// "U2UChangeUI" (the info, reset and settings screens): it loads the view, gives it the UI camera
// and the colours, follows colour changes, and passes each "U2UChangeUI" that arrives while the
// view is loaded to OnChangeUI.
template <class T>
class ThemedScreenController : public UIController<T> {
public:
    void Dispose() override {
        Unhook();
        _theme = nullptr;
        _camera = nullptr;
        UIController<T>::Dispose();
    }

protected:
    // `usesPositive`: whether the screen shows the foreground colour at all.
    ThemedScreenController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera, const char* name,
                           bool usesPositive)
        : UIController<T>(vfs), _theme(&theme), _camera(&camera), _usesPositive(usesPositive) {
        _onPositive = _theme->SubscribePositive(this, &ThemedScreenController::OnPositive);
        _onNegative = _theme->SubscribeNegative(this, &ThemedScreenController::OnNegative);
        _onChangeUI =
            eng::EventBus::Main().Subscribe(events::U2UChangeUI::Event, this, &ThemedScreenController::OnChangeUIHandler);
        ScreenDump::Track(name);
    }

    eng::Task<> LoadThemed(const char* key, bool visible) {
        co_await this->LoadView(key);
        this->SetActive(visible);
        T* view = this->UI.get();
        if (!view) co_return;
        view->SetCamera(_camera->GetUICamera());
        if (_usesPositive) view->SetPositive(_theme->GetPositivesColor());
        view->SetNegative(_theme->GetNegativesColor());
    }

    virtual void OnChangeUI(const events::U2UChangeUI& change, T& view) = 0;

private:
    void OnChangeUIHandler(const std::any& payload) {
        const auto* change = eng::As<events::U2UChangeUI>(payload);
        T* view = this->UI.get();
        if (change && view) OnChangeUI(*change, *view);
    }
    void OnPositive(const eng::Color& color) {
        T* view = this->UI.get();
        if (_usesPositive && view) view->SetPositive(color);
    }
    void OnNegative(const eng::Color& color) {
        if (T* view = this->UI.get()) view->SetNegative(color);
    }
    void Unhook() {
        _onPositive.Dispose();
        _onNegative.Dispose();
        _onChangeUI.Dispose();
    }

    ITheme* _theme;
    ICamera* _camera;
    bool _usesPositive;
    eng::Subscription _onPositive;
    eng::Subscription _onNegative;
    eng::Subscription _onChangeUI;
};

}  // namespace game
