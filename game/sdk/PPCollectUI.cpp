/*
 * Presents one collect offer at a time, either free or paid for with a rewarded advert, and pays
 * it out. OnShow stores the offer and picks the layout; a free offer is then collected by its
 * button, while an advert offer waits for EZavAdCollect to report how the advert ended. The stored
 * offer is shared by all of these paths, and Collect empties it, which is what limits payment to
 * once. Opening and closing both go through the U2GPPCollect event.
 */
#include "sdk/PPCollectUI.h"

#include "controller/IAudio.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/assets/AssetLoader.h"
#include "engine/scene/PrefabReader.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "sdk/IGameAD.h"
#include "sdk/IZavController.h"
#include "sdk/ScreenServices.h"
#include "sdk/UIExtend.h"
#include "sdk/UIPPCollectData.h"
#include "zav/ZavBase.h"
#include "zav/ZavCallbackManager.h"
#include "zav/ZavConfig.h"
#include "engine/core/Concat.h"

namespace game {

using ZavNS::PickCondition;
using ZavNS::ZavBase;

void PPCollectUI::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"go_Mask", &PPCollectUI::go_Mask}, Field{"go_StateAd", &PPCollectUI::go_StateAd},
                Field{"go_StateFree", &PPCollectUI::go_StateFree}, Field{"go_BtnAd", &PPCollectUI::go_BtnAd},
                Field{"go_BtnNoThanks", &PPCollectUI::go_BtnNoThanks},
                Field{"go_BtnFreeCollect", &PPCollectUI::go_BtnFreeCollect},
                Field{"go_TxtNumAd", &PPCollectUI::go_TxtNumAd}, Field{"go_TxtNumFree", &PPCollectUI::go_TxtNumFree},
                Field{"go_TxtCashOutTip", &PPCollectUI::go_TxtCashOutTip}, Field{"adTxtGray", &PPCollectUI::adTxtGray},
                Field{"adTxtGreen", &PPCollectUI::adTxtGreen});
}

void PPCollectUI::Awake() {
    _vfs = ScreenService<eng::AssetLoader>();
    _gameAd = ScreenService<IGameAD>();
    _zavController = ScreenService<IZavController>();
    _audio = ScreenService<IAudio>();
    // Subscribed for the life of the screen rather than while it is enabled, so an advert report
    // still arrives if the screen is disabled in the meantime.
    _onZavCollect = eng::EventBus::Main().Subscribe(events::EZavAdCollect::Event, this, &PPCollectUI::OnZavCollectHandler);
    if (go_BtnAd) go_BtnAd->AddListener([this] { OnBtnAd(); });
    if (go_BtnNoThanks) go_BtnNoThanks->AddListener([this] { OnBtnNoThanks(); });
    if (go_BtnFreeCollect) go_BtnFreeCollect->AddListener([this] { OnBtnFree(); });
}

// The frame subscription is renewed at each enable because OnDisable drops it. The button's
// initial scaling is done only once, so enabling again does not disturb an offer already on show.
void PPCollectUI::OnEnable() {
    if (!_follow.Active()) _follow = eng::FrameUpdates::Main().Subscribe([this] { FollowAdvert(); });
    if (_started) return;
    _started = true;
    if (go_BtnNoThanks) go_BtnNoThanks->gameObject().transform().SetLocalScale({0, 0, 0});
}

void PPCollectUI::OnDisable() { _follow.Dispose(); }

// OnDisable is repeated here so the frame callback, which captures this object, is gone in any
// case. The sequence is killed because its tweens and completion callback refer to the button's
// components.
void PPCollectUI::OnDestroy() {
    OnDisable();
    _sequence.Kill();
    _onZavCollect.Dispose();
}

void PPCollectUI::SetPositive(const eng::Color&) {}

void PPCollectUI::SetNegative(const eng::Color&) {}

// Replaces the previous offer, even when data is null; in that case the texts and layout stay as
// they were and the button handlers find nothing to collect.
void PPCollectUI::OnShow(std::shared_ptr<UIPPCollectData> data) {
    if (_audio) _audio->PlayUIClick();
    _collectData = std::move(data);
    if (!_collectData) return;
    const ZavNS::ZavConfig* config = _zavController ? _zavController->Config() : nullptr;
    // The configuration exists only once the center has opened, so a fixed target fills the tip
    // until then.
    int target = config ? config->GetZavItemByIndex(0).value : DefaultTarget;
    if (go_TxtCashOutTip) go_TxtCashOutTip->SetText("Win $" + ZavBase::CentToString(target) + " to Cash out");
    const ZavNS::CanShowResult& result = _collectData->Result;
    std::string amount = eng::Concat("$", ZavBase::CentToString(result.value));
    // A direct offer needs no advert, so it counts as ready without asking the ads bridge.
    ShowAdvertReady(result.pickCondition == PickCondition::direct || (_gameAd && _gameAd->IsRewardReadyAD()));
    if (result.pickCondition == PickCondition::direct) {
        // A reveal left over from an earlier advert offer would otherwise bring the no-thanks
        // button back onto the free layout.
        _sequence.Kill();
        HideNoThanks();
        if (go_TxtNumFree) go_TxtNumFree->SetText(amount);
        if (go_StateFree) go_StateFree->SetActive(true);
        if (go_StateAd) go_StateAd->SetActive(false);
    } else {
        if (go_TxtNumAd) go_TxtNumAd->SetText(amount);
        if (go_StateFree) go_StateFree->SetActive(false);
        if (go_StateAd) go_StateAd->SetActive(true);
        _sequence.Kill();
        DelayShowNoThanks();
    }
}

void PPCollectUI::ShowAdvertReady(bool ready) {
    _advertReady = ready;
    if (go_BtnAd) UIExtend::SetGray(*go_BtnAd, ready);
    if (adTxtGreen) adTxtGreen->gameObject().SetActive(ready);
    if (adTxtGray) adTxtGray->gameObject().SetActive(!ready);
}

bool PPCollectUI::AdvertOffer() const {
    return _collectData && _collectData->Result.pickCondition == PickCondition::ad;
}

// Runs every frame because an advert may finish loading, or stop being available, while the offer
// is open. The widgets are touched only when readiness differs from the last state shown.
void PPCollectUI::FollowAdvert() {
    if (!AdvertOffer()) return;
    bool ready = _gameAd && _gameAd->IsRewardReadyAD();
    if (ready != _advertReady) ShowAdvertReady(ready);
}

void PPCollectUI::HideNoThanks() {
    if (!go_BtnNoThanks) return;
    eng::GameObject& button = go_BtnNoThanks->gameObject();
    button.transform().SetLocalScale({0, 0, 0});
    if (eng::CanvasGroup* group = button.GetComponent<eng::CanvasGroup>()) {
        group->SetBlocksRaycasts(false);
        group->SetAlpha(0);
    }
}

// The button turns up late: after the delay, scale and fade run side by side, since Join starts
// the fade together with the scale. The canvas group is added when missing because the fade and
// the click blocking both depend on it.
void PPCollectUI::DelayShowNoThanks() {
    if (!go_BtnNoThanks) return;
    eng::GameObject& button = go_BtnNoThanks->gameObject();
    eng::CanvasGroup* group = button.GetComponent<eng::CanvasGroup>();
    if (!group) group = &button.AddComponent<eng::CanvasGroup>();
    group->SetBlocksRaycasts(false);
    group->SetAlpha(0);
    _sequence = eng::Tweens::NewSequence();
    _sequence.AppendInterval(NoThanksDelaySeconds)
        .Append(eng::Tweens::DoScale(button.transform(), 1.0f, NoThanksShowSeconds))
        .Join(eng::Tweens::DoFade(*group, 1, NoThanksShowSeconds));
    // Clicks are accepted only after the reveal has finished, so a half-visible button cannot be
    // pressed by accident.
    _sequence.OnComplete([group] { group->SetBlocksRaycasts(true); });
}

// For an advert offer this only asks the center to play the advert. The screen stays open and the
// offer stays stored until OnZavCollectHandler receives the result.
void PPCollectUI::OnBtnAd() {
    if (!_collectData) return;
    if (_collectData->Result.pickCondition == PickCondition::direct) {
        Collect();
        CloseSelf();
    } else if (_collectData->ZavCallbackManager) {
        _collectData->ZavCallbackManager->TryToPlayAd(_collectData->EventName);
    }
}

void PPCollectUI::OnBtnFree() {
    Collect();
    CloseSelf();
}

// Once the offer has been collected, AdvertOffer is false and a press does nothing. Declining pays
// nothing; an interstitial is shown if one is ready, and the screen closes either way.
void PPCollectUI::OnBtnNoThanks() {
    if (!AdvertOffer()) return;
    _sequence.Kill();
    if (_gameAd && _gameAd->IsInterstitialReady(InterstitialPlace)) _gameAd->ShowInterstitialAD(InterstitialPlace);
    CloseSelf();
}

// Only a payload that reports success pays. A failure, or the event without payload that OpenZav
// raises, just closes the screen.
void PPCollectUI::OnZavCollectHandler(const std::any& payload) {
    const auto* e = eng::As<events::EZavAdCollect>(payload);
    if (e && e->IsSuc) Collect();
    CloseSelf();
}

void PPCollectUI::Collect() {
    // Paid once per offer: a second press in the same frame, or a late advert report, finds none.
    std::shared_ptr<UIPPCollectData> data = std::move(_collectData);
    // Moving a shared_ptr leaves the member null, so the offer is used up even when this check
    // stops the payment for want of a manager.
    if (!data || !data->ZavCallbackManager) return;
    // The cash is handed to the center before the change is announced. An offer of 250 passes 250
    // to CollectCash and then raises the event with the same 250, which is the amount added and
    // not the new balance.
    data->ZavCallbackManager->CollectCash(data->Result.value);
    eng::EventBus::Main().Raise(events::EZavPPMoneyChange::Event, events::EZavPPMoneyChange{data->Result.value});
}

// The closing event carries no offer data, only the false flag, and it does not clear an
// uncollected offer held here.
void PPCollectUI::CloseSelf() {
    eng::EventBus::Main().Raise(events::U2GPPCollect::Event, events::U2GPPCollect{false, nullptr});
}

}  // namespace game
