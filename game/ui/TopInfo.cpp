/*
 * Shows the multiplier, score and cash amount and turns the three top buttons into events. Pause
 * and theme clicks run as coroutines that hold their button locked for ClickLockMs; the cash click
 * raises its event and returns at once. Widgets that were not bound are skipped.
 */
#include "ui/TopInfo.h"

#include "core/GameEvents.h"
#include "core/Utils.h"
#include "engine/app/EventBus.h"
#include "engine/scene/PrefabReader.h"
#include "engine/task/Scheduler.h"
#include "engine/ui/Text.h"
#include "ui/WorldPosition.h"
#include "widget/SimpleButton.h"
#include "engine/core/Concat.h"

namespace game {

void TopInfo::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"pauseBtn", &TopInfo::_pauseBtn}, Field{"themeBtn", &TopInfo::_themeBtn},
                Field{"ppBtn", &TopInfo::_ppBtn}, Field{"multipleText", &TopInfo::_multipleText},
                Field{"scoreTextText", &TopInfo::_scoreTextText}, Field{"ppNumTxt", &TopInfo::_ppNumTxt});
}

// The first enable plays the part of a start: every widget of the screen has found its parts.
void TopInfo::OnEnable() {
    // Later enables stop here, so each button gets its handler once.
    if (_started) return;
    _started = true;
    if (_pauseBtn) _pauseBtn->AddHandler([this] { OnPauseClick().Forget(); });
    if (_themeBtn) _themeBtn->AddHandler([this] { OnThemeClick().Forget(); });
    if (_ppBtn) _ppBtn->AddHandler([this] { OnPPClick(); });
}

void TopInfo::OnDestroy() {
    for (SimpleButton* b : {_pauseBtn, _themeBtn, _ppBtn})
        if (b) b->RemoveHandler();
}

// A multiple of 3 reads "x3"; the score's format is left to Utils.
void TopInfo::ShowTopInfo(int multiple, double score) {
    if (_multipleText) _multipleText->SetText(eng::Concat("x", std::to_string(multiple)));
    if (_scoreTextText) _scoreTextText->SetText(Utils::ConvertScoreString(score));
}

// The text is set even when the button is being hidden. "5.00" becomes "$5.00", "$5.00" stays as
// it is, and an empty string gives a lone "$".
void TopInfo::SetPPBtnActive(bool isShow, const std::string& showinfo) {
    if (_ppBtn) _ppBtn->gameObject().SetActive(isShow);
    if (_ppNumTxt) _ppNumTxt->SetText(showinfo.starts_with('$') ? showinfo : "$" + showinfo);
}

void TopInfo::Lock() {
    if (_pauseBtn) _pauseBtn->SetScreenLocked(true);
    if (_themeBtn) _themeBtn->SetScreenLocked(true);
}

void TopInfo::Unlock() {
    if (_pauseBtn) _pauseBtn->SetScreenLocked(false);
    if (_themeBtn) _themeBtn->SetScreenLocked(false);
}

// Without a cash button this returns a default Vec3, which a caller cannot tell from a real
// position of the same value.
eng::Vec3 TopInfo::PPBtnPositon() const { return _ppBtn ? WorldPosition(_ppBtn->gameObject()) : eng::Vec3{}; }

// Opens the settings screen first and then raises GameEnd; the settings screen's return click
// mirrors this with a close followed by GameStart.
eng::Task<> TopInfo::OnPauseClick() {
    _pauseBtn->Lock();
    eng::EventBus& bus = eng::EventBus::Main();
    bus.Raise(events::U2UChangeUI::Event, events::U2UChangeUI{true, "SettingUI"});
    bus.Raise(events::GameEnd::Event);
    co_await eng::Delay(ClickLockMs, GetGuard());
    _pauseBtn->Unlock();
}

eng::Task<> TopInfo::OnThemeClick() {
    _themeBtn->Lock();
    eng::EventBus::Main().Raise(events::U2GTheme::Event);
    co_await eng::Delay(ClickLockMs, GetGuard());
    _themeBtn->Unlock();
}

// Has no lock, so each tap that reaches the handler raises another open request.
void TopInfo::OnPPClick() {
    events::U2GPPCashOut open;
    open.Open = true;
    eng::EventBus::Main().Raise(events::U2GPPCashOut::Event, open);
}

}  // namespace game
