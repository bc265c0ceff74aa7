#include "zav/ZavCollectPanel.h"

#include "engine/scene/PrefabReader.h"
#include "engine/core/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "zav/UICollectAnim.h"
#include "zav/ZavBase.h"
#include "zav/ZavCallbackManager.h"
#include "engine/core/Concat.h"

namespace ZavNS {

void ZavCollectPanel::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"collectButton", &ZavCollectPanel::collectButton},
                Field{"amountText", &ZavCollectPanel::amountText}, Field{"adImage", &ZavCollectPanel::adImage},
                Field{"noThanksButton", &ZavCollectPanel::_noThanksButton});
}

void ZavCollectPanel::Awake() {
    if (collectButton)
        if (auto* button = collectButton->GetComponent<eng::Button>()) button->AddListener([this] { ClickButton(); });
    if (_noThanksButton)
        if (auto* button = _noThanksButton->GetComponent<eng::Button>()) button->AddListener([this] { ClickNoThink(); });
}

void ZavCollectPanel::OnEnable() {
    if (_started || !collectButton) return;
    _started = true;
    // The layout may not have run yet this frame; asking for the screen rectangle brings it up to date.
    if (auto* rect = collectButton->GetComponent<eng::RectTransform>()) rect->ScreenRect();
    worldFromPos = collectButton->transform().Position();
}

// A burst still flying from the last reward would close this pop-up when it lands, and would keep
// this reward's own burst from starting (so the paid pop-up could never close): it ends here.
void ZavCollectPanel::ShowCollectPanel(const std::string& eventName, const CanShowResult& result) {
    if (auto* anim = gameObject().GetComponent<UICollectAnim>()) anim->StopAni();
    hasCollect = false;
    currentEvent = eventName;
    canShowResult = result;
    gameObject().SetActive(true);
    if (amountText) amountText->SetText(eng::Concat("$", ZavBase::CentToString(result.value)));
    if (adImage) adImage->gameObject().SetActive(result.pickCondition == PickCondition::ad);
}

void ZavCollectPanel::ClickButton() {
    if (hasCollect) return;
    if (canShowResult.pickCondition == PickCondition::direct)
        ShowCollectAnim();
    else
        ShowAd();
}

void ZavCollectPanel::ShowAd() {
    if (zavCallbackManager) zavCallbackManager->TryToPlayAd(currentEvent);
}

void ZavCollectPanel::CollectAdFinish(bool isSuccess) {
    if (isSuccess) ShowCollectAnim();
}

void ZavCollectPanel::ClickNoThink() {
    const char* flag = hasCollect ? "True" : "False";
    ZavBase::Log(std::string("click no think") + flag);
    if (hasCollect) return;
    ZavBase::Log(std::string("click no think and CloseCollectPanel ") + flag);
    gameObject().SetActive(false);
}

// An advert result that arrives with no pop-up up (a late or repeated one) pays nothing.
void ZavCollectPanel::ShowCollectAnim() {
    if (hasCollect || !gameObject().ActiveSelf()) return;
    hasCollect = true;
    if (zavCallbackManager) zavCallbackManager->CollectCash(canShowResult.value);
    const eng::Vec3 to{worldFromPos.x, float(eng::Platform::ScreenSize().y), 0};
    eng::Guard alive = GetGuard();
    auto hide = [this, alive] {
        if (alive.Alive()) gameObject().SetActive(false);
    };
    if (auto* anim = gameObject().GetComponent<UICollectAnim>())
        anim->BoombToCollectCurrency(worldFromPos, to, kCoins, hide);
    else
        hide();
}

}  // namespace ZavNS
