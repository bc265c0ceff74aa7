/*
 * Drives the cash-out center from its opening to the result of a request. ShowCenter checks the
 * configuration, has Init pick one of the two layouts, then activates the object. The layout
 * supplies the item and redraws the amounts through ZavCenterCanvasInterface, while the form and
 * the panels are handled here. A submitted form goes to ZavCallbackManager and comes back through
 * SubmitSuccess or SubmitFail, which replace the wait panel with a result panel. Init has to run
 * before a submit, because it sets the layout and the callbacks that SubmitInfo needs.
 */
#include "zav/ZavCenterCanvas.h"

#include <stdexcept>
#include <vector>

#include "engine/scene/PrefabReader.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "zav/ZavAmountTargetImpl.h"
#include "zav/ZavBase.h"
#include "zav/ZavCallbackManager.h"
#include "zav/ZavCenterCanvasInterface.h"
#include "zav/ZavLanguage.h"
#include "zav/ZavMulitTargetImpl.h"

namespace ZavNS {
namespace {

// A missing parent, child or Text component is passed over, so a prefab without one of these
// labels still shows the rest of its panel.
void SetChildText(eng::GameObject* parent, std::string_view child, std::string text) {
    eng::GameObject* object = parent ? parent->FindChild(child) : nullptr;
    if (auto* t = object ? object->GetComponent<eng::Text>() : nullptr) t->SetText(std::move(text));
}

void Hide(eng::GameObject* object) {
    if (object) object->SetActive(false);
}

}  // namespace

void ZavCenterCanvas::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"amountTarget", &ZavCenterCanvas::amountTarget},
                Field{"mulitTarget", &ZavCenterCanvas::mulitTarget}, Field{"zavPanel", &ZavCenterCanvas::zavPanel},
                Field{"emailInput", &ZavCenterCanvas::emailInput},
                Field{"accountInput", &ZavCenterCanvas::accountInput}, Field{"waitPanel", &ZavCenterCanvas::waitPanel},
                Field{"successPanel", &ZavCenterCanvas::successPanel}, Field{"failPanel", &ZavCenterCanvas::failPanel});
}

void ZavCenterCanvas::Awake() {
    std::vector<eng::Button*> all;
    // Buttons are matched by object name, so one name may occur in several panels and each button
    // gets its own listener.
    gameObject().GetComponentsInChildren<eng::Button>(all);
    for (eng::Button* button : all) {
        eng::GameObject& object = button->gameObject();
        // `object` refers to the scene object itself and not to the loop variable, so the captured
        // reference still holds after the loop ends.
        if (object.Name() == "CloseButton")
            button->AddListener([this, &object] { CloseParent(object); });
        else if (object.Name() == "ReturnButton")
            button->AddListener([this] { CloseCenter(); });
        else if (object.Name() == "SubmitButton")
            button->AddListener([this] { SubmitInfo(); });
    }
}

void ZavCenterCanvas::Init(CenterCanvasType type, std::shared_ptr<const ZavConfig> config,
                           ZavCallbackManager& callbacks) {
    // Both layouts go off before one is chosen, so the one used last time cannot stay up next to
    // the new one.
    if (amountTarget) amountTarget->gameObject().SetActive(false);
    if (mulitTarget) mulitTarget->gameObject().SetActive(false);
    // Result panels left from an earlier opening are closed too, and each opening starts without
    // the form.
    for (eng::GameObject* panel : {zavPanel, waitPanel, successPanel, failPanel}) Hide(panel);
    zavCallbackManager = &callbacks;
    zavConfig = std::move(config);
    switch (type) {
        case CenterCanvasType::AmountTarget: currentInterface = amountTarget; break;
        case CenterCanvasType::MulitTarget: currentInterface = mulitTarget; break;
        default: throw std::invalid_argument("unknown center canvas type " + std::to_string(int(type)));
    }
    // The layout pointers come from the prefab and may be null. Throwing here keeps ShowCenter
    // from calling UpdateAmount through a null pointer.
    if (!currentInterface) throw std::invalid_argument("the center canvas has no such layout");
    currentInterface->Init(*this, zavConfig);
}

void ZavCenterCanvas::ShowCenter(CenterCanvasType type, std::shared_ptr<const ZavConfig> config,
                                 ZavCallbackManager& callbacks) {
    // Tested before Init, so a refused configuration leaves the layout, callbacks and rules of the
    // previous opening untouched.
    if (!config || config->items.empty()) {
        eng::log::Error("zav: the center has no cash-out items to show");
        return;
    }
    try {
        Init(type, std::move(config), callbacks);
    } catch (const std::exception& e) {
        // Returning here skips the activation below, so a failed Init does not open the center.
        ZavBase::LogException("ShowCenter", e);
        return;
    }
    currentInterface->UpdateAmount();
    gameObject().SetActive(true);
}

void ZavCenterCanvas::CloseCenter() { gameObject().SetActive(false); }

void ZavCenterCanvas::CloseParent(eng::GameObject& pressed) { Hide(pressed.Parent()); }

void ZavCenterCanvas::ShowZavPanel() {
    // The layout is told first, so whatever it prepares is in place before the form becomes
    // visible.
    if (currentInterface) currentInterface->BeforeShowZavPanel();
    if (zavPanel) zavPanel->SetActive(true);
}

void ZavCenterCanvas::SubmitInfo() {
    if (!currentInterface || !zavCallbackManager) return;
    // The item is copied at the moment of the press, so the request does not follow a selection
    // the player changes later.
    const ZavItem item = currentInterface->GetSubmitItem();
    const std::string email = emailInput ? emailInput->Text() : std::string();
    // The e-mail is tested first, so when both fields are wrong only its message appears. A
    // missing input field counts as empty text and goes through the same test.
    if (!ZavBase::CheckEmail(email))
        return ShowFailWithTextID("CenterCanvas_FailPanel_InputError", "CenterCanvas_FailPanel_EmailFormatError");
    const std::string account = accountInput ? accountInput->Text() : std::string();
    // The account must pass the same e-mail test; only the message differs.
    if (!ZavBase::CheckEmail(account))
        return ShowFailWithTextID("CenterCanvas_FailPanel_InputError", "CenterCanvas_FailPanel_PayPalFormatError");
    // The delegates capture a bare `this`. The guard passed along lets the manager skip them once
    // this component has gone.
    zavCallbackManager->SendReview(
        GetGuard(), email, account, item, [this](const std::string& id) { SubmitSuccess(id); },
        [this](int64_t code, const std::string& message) { SubmitFail(code, message); });
    Hide(zavPanel);
    if (waitPanel) waitPanel->SetActive(true);
}

// The center has already lowered the balance and recorded the id before calling this; recording
// it here again would list the request twice in every later review.
void ZavCenterCanvas::SubmitSuccess(const std::string& reviewId) {
    Hide(waitPanel);
    SetChildText(successPanel, "ReviewId", reviewId);
    // The balance has changed since the layout last drew it, so the amounts are redrawn before the
    // success panel appears.
    if (currentInterface) currentInterface->UpdateAmount();
    if (successPanel) successPanel->SetActive(true);
}

void ZavCenterCanvas::SubmitFail(int64_t code, const std::string& errorMsg) {
    Hide(waitPanel);
    // The code and message go to the log only; the player sees the same fixed text for every
    // failed request.
    ZavBase::Log("submit faile " + std::to_string(code) + " " + errorMsg);
    ShowFailWithTextID("CenterCanvas_FailPanel_SubmitError_Title", "CenterCanvas_FailPanel_ServerNoResponse");
}

void ZavCenterCanvas::ShowFailWithTextID(const std::string& title, const std::string& text) {
    SetChildText(failPanel, "Title", ZavLanguage::GetText(title));
    SetChildText(failPanel, "Text", ZavLanguage::GetText(text));
    if (failPanel) failPanel->SetActive(true);
}

}  // namespace ZavNS
