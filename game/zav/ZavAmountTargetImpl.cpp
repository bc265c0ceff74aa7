/*
 * Shows the balance against the value of the config's first item and opens the cash-out panel once
 * the balance reaches it. Awake wires the buttons, Init takes the canvas and config and decides
 * whether cashing out is possible, and UpdateAmount redraws the balance alone. The widgets are
 * optional: each reference is tested before use, so a layout may leave some out.
 */
#include "zav/ZavAmountTargetImpl.h"

#include <utility>

#include "engine/scene/PrefabReader.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavBase.h"
#include "zav/ZavCenterCanvas.h"
#include "zav/ZavLanguage.h"
#include "zav/ZavSdk.h"

namespace ZavNS {
namespace {

// Without an achievement manager the balance counts as 0, which is then displayed as "0.00".
int Balance() {
    const ZavAchievementManager* achievements = ZavSdk::GetAchievementManager();
    return achievements ? achievements->GetCash() : 0;
}

// Every "$" of a text replaced by `value`.
std::string Fill(std::string text, const std::string& value) {
    // The search resumes behind the inserted value, so a "$" inside the value is not replaced
    // again and the loop always ends.
    for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + value.size()))
        text.replace(at, 1, value);
    return text;
}

}  // namespace

void ZavAmountTargetImpl::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"rulePanel", &ZavAmountTargetImpl::rulePanel},
                Field{"amountText", &ZavAmountTargetImpl::amountText},
                Field{"middleTips", &ZavAmountTargetImpl::middleTips},
                Field{"tipsAmountText", &ZavAmountTargetImpl::tipsAmountText},
                Field{"paypalCashOutButton", &ZavAmountTargetImpl::paypalCashOutButton},
                Field{"awsCashOutButton", &ZavAmountTargetImpl::awsCashOutButton},
                Field{"ruleButton", &ZavAmountTargetImpl::_ruleButton},
                Field{"ruleCloseButton", &ZavAmountTargetImpl::_ruleCloseButton});
}

void ZavAmountTargetImpl::Awake() {
    // Both buttons share one handler, so the choice between them is not passed on to the canvas.
    for (eng::Button* button : {paypalCashOutButton, awsCashOutButton})
        if (button) button->AddListener([this] { ClickCashOut(); });
    if (_ruleButton) _ruleButton->AddListener([this] { OpenRule(); });
    if (_ruleCloseButton) _ruleCloseButton->AddListener([this] { CloseRule(); });
}

// The canvas is kept as a plain pointer and must outlive its use here, while the config is shared
// and stays alive with this object.
void ZavAmountTargetImpl::Init(ZavCenterCanvas& canvas, std::shared_ptr<const ZavConfig> config) {
    zavCenterCanvas = &canvas;
    zavConfig = std::move(config);
    gameObject().SetActive(true);
    const int balance = Balance();
    const int target = zavConfig->GetZavItemByIndex(0).value;
    // This is decided only here. UpdateAmount leaves it alone, so after a balance change the
    // buttons and tips stay as they were until Init runs again.
    canCash = balance >= target;
    for (eng::Button* button : {paypalCashOutButton, awsCashOutButton})
        if (button) button->SetInteractable(canCash);
    if (middleTips) {
        middleTips->gameObject().SetActive(!canCash);
        // The tip names the missing amount: with a target of 1000 and a balance of 350 it is
        // filled with "6.50".
        if (!canCash)
            middleTips->SetText(Fill(ZavLanguage::GetText("CenterCanvas_TargetAmount_MiddleTips"),
                                     ZavBase::CentToString(target - balance)));
    }
    if (tipsAmountText)
        tipsAmountText->SetText(canCash ? ZavLanguage::GetText("CenterCanvas_TargetAmount_TipsAmount_Success")
                                        : Fill(ZavLanguage::GetText("CenterCanvas_TargetAmount_TipsAmount"),
                                               ZavBase::CentToString(target)));
}

// Needs the config that Init stores, so it must not be called before Init.
ZavItem ZavAmountTargetImpl::GetSubmitItem() { return zavConfig->GetZavItemByIndex(0); }

void ZavAmountTargetImpl::UpdateAmount() {
    if (amountText) amountText->SetText(ZavBase::CentToString(Balance()));
}

void ZavAmountTargetImpl::ClickCashOut() {
    // The method is public, so it tests canCash itself instead of relying on the disabled buttons;
    // the canvas is null until Init.
    if (canCash && zavCenterCanvas) zavCenterCanvas->ShowZavPanel();
}

void ZavAmountTargetImpl::OpenRule() {
    if (rulePanel) rulePanel->SetActive(true);
}

void ZavAmountTargetImpl::CloseRule() {
    if (rulePanel) rulePanel->SetActive(false);
}

}  // namespace ZavNS
