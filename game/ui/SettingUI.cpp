/*
 * Fills the settings rows with captions and colours and turns each click into an event, leaving
 * the effect to the listeners. Deserialize binds the widgets, the first OnEnable attaches the
 * click handlers and OnDestroy takes them off. The click coroutines share one shape: lock the
 * button, raise the event, wait ClickLockMs, unlock.
 */
#include "ui/SettingUI.h"

#include <optional>

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/scene/PrefabReader.h"
#include "engine/task/Scheduler.h"
#include "ui/ScreenColors.h"
#include "widget/SettingButton.h"
#include "widget/SimpleToggle.h"

namespace game {

namespace {

constexpr eng::Color White{1, 1, 1, 1};

void Raise(std::string_view event) { eng::EventBus::Main().Raise(event); }

void Change(bool open, const char* name) {
    eng::EventBus::Main().Raise(events::U2UChangeUI::Event, events::U2UChangeUI{open, name});
}

}  // namespace

void SettingUI::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"soundBtn", &SettingUI::_soundBtn}, Field{"themeBtn", &SettingUI::_themeBtn},
                Field{"infoBtn", &SettingUI::_infoBtn}, Field{"resetBtn", &SettingUI::_resetBtn},
                Field{"returnBtn", &SettingUI::_returnBtn}, Field{"background", &SettingUI::_background});
}

// _started keeps a later enable from attaching the handlers twice. The click coroutines use their
// button without a null check, which holds because a handler is attached only to a button that was
// bound.
void SettingUI::OnEnable() {
    if (_started) return;
    _started = true;
    if (_soundBtn) _soundBtn->AddHandler([this] { OnSoundClick().Forget(); });
    if (_themeBtn) _themeBtn->AddHandler([this] { OnThemeClick().Forget(); });
    if (_infoBtn) _infoBtn->AddHandler([this] { OnInfoClick().Forget(); });
    if (_resetBtn) _resetBtn->AddHandler([this] { OnResetClick().Forget(); });
    if (_returnBtn) _returnBtn->AddHandler([this] { OnReturnClick().Forget(); });
}

// The handlers capture this, so they come off along with the view. The list spells out its element
// type because the pointers have three different types, from which braces alone could not deduce
// one.
void SettingUI::OnDestroy() {
    for (SimpleButton* b : std::initializer_list<SimpleButton*>{_soundBtn, _themeBtn, _infoBtn, _resetBtn, _returnBtn})
        if (b) b->RemoveHandler();
}

void SettingUI::SetPositive(const eng::Color&) {}

void SettingUI::SetNegative(const eng::Color& color) { SetBackground(_background, color); }

// A row whose colour string does not parse keeps the look it had. Only the sound row takes a state
// besides its caption and colours.
void SettingUI::Show(bool mute) {
    if (std::optional<eng::Color> c = eng::Color::FromHtml("#5a8fcf"); c && _soundBtn)
        _soundBtn->Show("SOUND", White, *c, mute);
    if (std::optional<eng::Color> c = eng::Color::FromHtml("#f4bf3a"); c && _themeBtn)
        _themeBtn->Show("THEMES", White, *c);
    if (std::optional<eng::Color> c = eng::Color::FromHtml("#8fc061"); c && _infoBtn)
        _infoBtn->Show("INFO", White, *c);
    if (std::optional<eng::Color> c = eng::Color::FromHtml("#ea8c57"); c && _resetBtn)
        _resetBtn->Show("RESET PROGRESS", White, *c);
}

// Moves the switch with a tween when the flag changes on an open screen; Show passes the state
// along with the caption instead.
void SettingUI::SetSoundMute(bool mute) {
    if (!_soundBtn) return;
    if (mute)
        _soundBtn->CloseTween().Forget();
    else
        _soundBtn->OpenTween().Forget();
}

eng::Task<> SettingUI::OnSoundClick() {
    _soundBtn->Lock();
    Raise(events::U2GSound::Event);
    co_await eng::Delay(ClickLockMs, GetGuard());
    _soundBtn->Unlock();
}

eng::Task<> SettingUI::OnThemeClick() {
    _themeBtn->Lock();
    Raise(events::U2GTheme::Event);
    co_await eng::Delay(ClickLockMs, GetGuard());
    _themeBtn->Unlock();
}

// No close is raised for this screen: SettingUIController hides it when it hears "InfoUI" open,
// and likewise "ResetUI".
eng::Task<> SettingUI::OnInfoClick() {
    _infoBtn->Lock();
    Change(true, "InfoUI");
    co_await eng::Delay(ClickLockMs, GetGuard());
    _infoBtn->Unlock();
}

eng::Task<> SettingUI::OnResetClick() {
    _resetBtn->Lock();
    Change(true, "ResetUI");
    co_await eng::Delay(ClickLockMs, GetGuard());
    _resetBtn->Unlock();
}

// The close request is raised before GameStart; keep that order, as listeners to the two events
// may depend on it.
eng::Task<> SettingUI::OnReturnClick() {
    _returnBtn->Lock();
    Change(false, "SettingUI");
    Raise(events::GameStart::Event);
    co_await eng::Delay(ClickLockMs, GetGuard());
    _returnBtn->Unlock();
}

}  // namespace game
