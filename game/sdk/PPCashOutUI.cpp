/*
 * Shows the player's balance against the first cash-out target and leads on to the rules or login
 * screen. RefreshData reads the balance and the center's configuration anew, sets the look of the
 * buttons and icons, and passes the target to ShowTip for the two text lines. The buttons do not
 * touch other screens directly: they raise events that open one screen and close this one. Amounts
 * are whole cents until they are turned into text.
 */
#include "sdk/PPCashOutUI.h"

#include <algorithm>
#include <cstdint>

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/assets/AssetLoader.h"
#include "engine/scene/PrefabReader.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/IZavController.h"
#include "sdk/ScreenServices.h"
#include "sdk/UIExtend.h"
#include "widget/SimpleButton.h"
#include "zav/ZavBase.h"
#include "zav/ZavConfig.h"
#include "zav/ZavSdk.h"

namespace game {

using ZavNS::ZavBase;

void PPCashOutUI::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"go_BtnRule", &PPCashOutUI::go_BtnRule},
                Field{"go_BtnCloseW", &PPCashOutUI::go_BtnCloseW},
                Field{"go_BtnPPCashOut", &PPCashOutUI::go_BtnPPCashOut},
                Field{"go_BtnAmzCashOut", &PPCashOutUI::go_BtnAmzCashOut},
                Field{"go_TxtMoneyNum", &PPCashOutUI::go_TxtMoneyNum}, Field{"go_tip", &PPCashOutUI::go_tip},
                Field{"tip1", &PPCashOutUI::tip1}, Field{"ImgIconPP", &PPCashOutUI::ImgIconPP},
                Field{"imgIconAmz", &PPCashOutUI::imgIconAmz});
}

// Either service may be missing, and RefreshData treats a missing controller like a center without
// configuration.
void PPCashOutUI::Awake() {
    _vfs = ScreenService<eng::AssetLoader>();
    _zavController = ScreenService<IZavController>();
}

// Enabling can happen repeatedly, so _started keeps the button callbacks from being added again.
void PPCashOutUI::OnEnable() {
    if (_started) return;
    _started = true;
    if (go_BtnRule) go_BtnRule->AddHandler([this] { OnBtnRule(); });
    if (go_BtnCloseW) go_BtnCloseW->AddHandler([this] { OnBtnClose(); });
    if (go_BtnPPCashOut) go_BtnPPCashOut->AddListener([this] { OnBtnPPCashOut(); });
    if (go_BtnAmzCashOut) go_BtnAmzCashOut->AddListener([this] { OnBtnAmzCashOut(); });
}

void PPCashOutUI::OnDestroy() {
    if (go_BtnRule) go_BtnRule->RemoveHandler();
    if (go_BtnCloseW) go_BtnCloseW->RemoveHandler();
}

void PPCashOutUI::SetPositive(const eng::Color&) {}

void PPCashOutUI::SetNegative(const eng::Color&) {}

// Must run again whenever the balance or configuration may have changed, as nothing here listens
// for that. Without an achievement store the balance counts as 0, and without a configuration the
// choices stay disabled whatever the balance.
void PPCashOutUI::RefreshData() {
    // A borrowed pointer: the controller owns the configuration and drops it in its Dispose.
    // ShowTip reads the same field, so it has to be set before that call.
    _zavConfig = _zavController ? _zavController->Config() : nullptr;
    ZavNS::ZavAchievementManager* store = ZavNS::ZavSdk::GetAchievementManager();
    _currentCash = store ? store->GetCash() : 0;
    if (go_TxtMoneyNum) go_TxtMoneyNum->SetText(ZavBase::CentToString(_currentCash));
    bool enabled = false;
    int target = 0;
    if (_zavConfig) {
        target = _zavConfig->GetZavItemByIndex(0).value;
        eng::log::Info("------> targetValue : " + std::to_string(target));
        // Reaching the target exactly is enough: with a target of 1000 cents, 1000 enables the
        // choices and 999 does not.
        enabled = _currentCash >= target;
    }
    // The flag passed is the usable state, true once the target is reached, and not a request to
    // turn grey as the helper's name suggests.
    if (ImgIconPP) UIExtend::SetGray(*ImgIconPP, enabled);
    if (imgIconAmz) UIExtend::SetGray(*imgIconAmz, enabled);
    if (go_BtnPPCashOut) UIExtend::SetGray(*go_BtnPPCashOut, enabled);
    if (go_BtnAmzCashOut) UIExtend::SetGray(*go_BtnAmzCashOut, enabled);
    ShowTip(target);
}

void PPCashOutUI::ShowTip(int target) {
    std::string t = ZavBase::CentToString(target);
    if (go_tip) go_tip->SetText("You need to have " + t + " USD to cash out.");
    if (!tip1) return;
    // The second line names what the player still lacks; with no target known, or the target
    // reached, it has nothing true to say and stays hidden.
    const int64_t missing = _zavConfig ? std::clamp<int64_t>(int64_t(target) - _currentCash, 0, INT32_MAX) : 0;
    tip1->gameObject().SetActive(missing > 0);
    // With a target of 1000 cents and a balance of 950, missing is 50 and the line appears; at
    // 1000 or more it is 0 and the line is hidden. The subtraction is done in 64 bits and capped
    // at INT32_MAX, so the cast back to int loses nothing.
    if (missing > 0) tip1->SetText(ZavBase::CentToString(int(missing)) + " more to cash out");
}

// The rules are requested before this screen is told to close, whereas the cash-out buttons close
// it first and then request the login.
void PPCashOutUI::OnBtnRule() {
    eng::EventBus& bus = eng::EventBus::Main();
    bus.Raise(events::U2GPPRule::Event, events::U2GPPRule{true});
    bus.Raise(events::U2GPPCashOut::Event, events::U2GPPCashOut{{}, false});
}

void PPCashOutUI::OnBtnClose() {
    eng::EventBus::Main().Raise(events::U2GPPCashOut::Event, events::U2GPPCashOut{{}, false});
}

void PPCashOutUI::OnBtnPPCashOut() {
    eng::EventBus& bus = eng::EventBus::Main();
    bus.Raise(events::U2GPPCashOut::Event, events::U2GPPCashOut{{}, false});
    bus.Raise(events::U2GPPLogin::Event, events::U2GPPLogin{true});
}

// Both choices take the same route, and the login event does not say which one was pressed.
void PPCashOutUI::OnBtnAmzCashOut() { OnBtnPPCashOut(); }

}  // namespace game
