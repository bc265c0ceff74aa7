/*
 * Checks the e-mail and account of a cash-out request, sends them to the center and reports the
 * outcome in a message box on the same screen. OnBtnSure raises the mask and sends; SubmitSuccess
 * or SubmitFail takes the answer, shows a message and lowers the mask. To leave, the screen raises
 * the login event with false rather than hiding itself. _closeAfterMsg ties a submitted request to
 * its message, so that dismissing the message also closes the screen.
 */
#include "sdk/PPLoginUI.h"

#include <optional>
#include <utility>

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/assets/AssetLoader.h"
#include "engine/scene/PrefabReader.h"
#include "engine/format/Json.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "sdk/IZavController.h"
#include "sdk/ScreenServices.h"
#include "widget/SimpleButton.h"
#include "zav/ZavBase.h"
#include "zav/ZavCallbackManager.h"
#include "zav/ZavConfig.h"
#include "zav/ZavSdk.h"

namespace game {

using ZavNS::ZavBase;

namespace {

void Close() { eng::EventBus::Main().Raise(events::U2GPPLogin::Event, events::U2GPPLogin{false}); }

// A whole review answer ("state.code", "data.review_id") handed over instead of the bare id. Text
// that is not one, whatever it looks like, is the id itself: only JSON the checked reader takes (no
// NUL byte, no repeated key, bounded depth) with a code in range counts.
struct ReviewAnswer {
    // 0 marks an accepted request; SubmitSuccess treats any other value as a failure.
    int64_t code = 0;
    std::string reviewId;  // only when the code is 0
};

// An empty result tells the caller to use the text itself as the id. A bare 12345 parses as JSON
// but is no object, so it gives an empty result; {"state":{"code":0},"data":{"review_id":"R7"}}
// gives R7.
std::optional<ReviewAnswer> AsReviewAnswer(const std::string& text) {
    std::optional<eng::Json> json = eng::ParseJson(text);
    if (!json || !json->is_object()) return std::nullopt;
    auto state = json->find("state");
    ReviewAnswer answer;
    if (state == json->end() || !state->is_object() || !eng::ReadInt64(*state, "code", answer.code))
        return std::nullopt;
    // A refusal needs no data block, so it is returned before one is looked for, with reviewId
    // left empty.
    if (answer.code != 0) return answer;
    auto data = json->find("data");
    if (data == json->end() || !data->is_object() || !eng::ReadString(*data, "review_id", answer.reviewId) ||
        answer.reviewId.empty())
        return std::nullopt;
    return answer;
}

}  // namespace

void PPLoginUI::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"go_BtnRule", &PPLoginUI::go_BtnRule}, Field{"go_BtnCloseW", &PPLoginUI::go_BtnCloseW},
                Field{"go_BtnSure", &PPLoginUI::go_BtnSure}, Field{"go_InputAccount", &PPLoginUI::go_InputAccount},
                Field{"go_InputEmail", &PPLoginUI::go_InputEmail}, Field{"go_Mask", &PPLoginUI::go_Mask},
                Field{"go_ContainerMsg", &PPLoginUI::go_ContainerMsg}, Field{"go_info", &PPLoginUI::go_info},
                Field{"go_BtnOk", &PPLoginUI::go_BtnOk}, Field{"go_TxtMsg", &PPLoginUI::go_TxtMsg});
}

void PPLoginUI::Awake() {
    _vfs = ScreenService<eng::AssetLoader>();
    _zavController = ScreenService<IZavController>();
}

void PPLoginUI::OnEnable() {
    // The screen is enabled anew for each showing, so the flag keeps the handlers from being added
    // again.
    if (!_started) {
        _started = true;
        if (go_BtnRule) go_BtnRule->AddHandler([this] { OnBtnRule(); });
        if (go_BtnCloseW) go_BtnCloseW->AddHandler([this] { OnBtnClose(); });
        if (go_BtnSure) go_BtnSure->AddHandler([this] { OnBtnSure(); });
        if (go_BtnOk) go_BtnOk->AddListener([this] { OnMsgBtnClose(); });
    }
    // Clears what an earlier showing may have left: a pending close, an open message or a raised
    // mask.
    _closeAfterMsg = false;
    if (go_ContainerMsg) go_ContainerMsg->SetActive(false);
    if (go_Mask) go_Mask->SetActive(false);
}

void PPLoginUI::OnDestroy() {
    // The tween scales go_info, so it is stopped before the screen goes away.
    _msgTween.Kill();
    if (go_BtnRule) go_BtnRule->RemoveHandler();
    if (go_BtnCloseW) go_BtnCloseW->RemoveHandler();
    if (go_BtnSure) go_BtnSure->RemoveHandler();
}

void PPLoginUI::SetPositive(const eng::Color&) {}

void PPLoginUI::SetNegative(const eng::Color&) {}

void PPLoginUI::OnBtnSure() {
    std::string account = go_InputAccount ? go_InputAccount->Text() : std::string();
    std::string email = go_InputEmail ? go_InputEmail->Text() : std::string();
    // The e-mail is checked before the account, so when both are malformed the player is told
    // about the e-mail first.
    if (!ZavBase::CheckEmail(email)) {
        ShowTipMsg(BadEmail);
        return;
    }
    if (!ZavBase::CheckEmail(account)) {
        ShowTipMsg(BadAccount);
        return;
    }
    const ZavNS::ZavConfig* config = _zavController ? _zavController->Config() : nullptr;
    ZavNS::ZavCallbackManager* center = _zavController ? _zavController->ZavCallbackManager() : nullptr;
    if (!config || !center) {
        // Only reachable while the center is open; a center gone since then takes no request.
        ShowTipMsg(NoServer);
        return;
    }
    // Raised before sending because both callbacks lower it: if an answer came within the call,
    // raising it afterwards would leave it up.
    if (go_Mask) go_Mask->SetActive(true);
    center->SendReview(
        GetGuard(), email, account, config->GetZavItemByIndex(0),
        [this](const std::string& reviewId) { SubmitSuccess(reviewId); },
        [this](int64_t code, const std::string& message) { SubmitFail(code, message); });
}

// The code and the server's text go to the log only; the player sees the fixed NoServer message.
// Lowering the mask and leaving the screen open lets the player submit again.
void PPLoginUI::SubmitFail(int64_t code, const std::string& errorMsg) {
    ZavBase::Log("submit fail " + std::to_string(code) + " " + errorMsg);
    ShowTipMsg(NoServer);
    if (go_Mask) go_Mask->SetActive(false);
}

void PPLoginUI::SubmitSuccess(const std::string& answer) {
    std::string reviewId = answer;
    // A refusal can arrive through the success callback, wrapped in a whole answer. It ends here
    // like a failure, before an id is saved or the balance event is raised.
    if (std::optional<ReviewAnswer> whole = AsReviewAnswer(answer)) {
        if (whole->code != 0) {
            ShowTipMsg(NoServer);
            if (go_Mask) go_Mask->SetActive(false);
            return;
        }
        reviewId = std::move(whole->reviewId);
    }
    if (ZavNS::ZavAchievementManager* store = ZavNS::ZavSdk::GetAchievementManager())
        store->SaveReviewID(reviewId).Save();
    // The center has taken the request's amount off the balance.
    eng::EventBus::Main().Raise(events::EZavPPBalance::Event);
    ShowTipMsg(Submitted + reviewId);
    if (go_Mask) go_Mask->SetActive(false);
    // The confirmation lives on this screen: closing at once would hide the review id before the
    // player could read it, so the screen closes when the message is dismissed.
    if (go_info && go_ContainerMsg)
        _closeAfterMsg = true;
    else
        Close();
}

// Needs both go_info and its container, the same pair SubmitSuccess tests before it waits for a
// dismissal; with either one absent no message appears.
void PPLoginUI::ShowTipMsg(const std::string& msg) {
    if (!go_info || !go_ContainerMsg) return;
    // Opening and closing share one tween, so the running one is stopped first; otherwise both
    // would drive the same scale.
    _msgTween.Kill();
    go_info->transform().SetLocalScale({0, 0, 0});
    go_ContainerMsg->SetActive(true);
    _msgTween = eng::Tweens::DoScale(go_info->transform(), 1.0f, MsgSeconds);
    if (go_TxtMsg) go_TxtMsg->SetText(msg);
}

void PPLoginUI::OnMsgBtnClose() {
    if (!go_info || !go_ContainerMsg) return;
    _msgTween.Kill();
    _msgTween = eng::Tweens::DoScale(go_info->transform(), 0.0f, MsgSeconds);
    eng::GameObject* container = go_ContainerMsg;
    // Read and cleared in one step, so the close applies to this dismissal alone. After a bad
    // address the flag is false, and only the message goes.
    bool close = std::exchange(_closeAfterMsg, false);
    // The container is switched off once the shrinking has finished, as doing it earlier would cut
    // the animation short.
    _msgTween.OnComplete([container, close] {
        container->SetActive(false);
        if (close) Close();
    });
}

void PPLoginUI::OnBtnRule() {
    eng::EventBus::Main().Raise(events::U2GPPRule::Event, events::U2GPPRule{true});
    Close();
}

void PPLoginUI::OnBtnClose() { Close(); }

}  // namespace game
