#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "zav/ZavConfig.h"
#include "zav/ZavEnums.h"

namespace eng {
class GameObject;
class TextInput;
}  // namespace eng

namespace ZavNS {

class ZavAmountTargetImpl;
class ZavCallbackManager;
class ZavCenterCanvasInterface;
class ZavMulitTargetImpl;

// The cash-out center: one of the two layouts, the account and e-mail form, and the wait, success
// and fail panels of a cash-out request.
class ZavCenterCanvas : public eng::Component {
public:
    ZavAmountTargetImpl* amountTarget = nullptr;
    ZavMulitTargetImpl* mulitTarget = nullptr;
    eng::GameObject* zavPanel = nullptr;
    eng::TextInput* emailInput = nullptr;
    eng::TextInput* accountInput = nullptr;
    eng::GameObject* waitPanel = nullptr;
    eng::GameObject* successPanel = nullptr;
    eng::GameObject* failPanel = nullptr;
    ZavCallbackManager* zavCallbackManager = nullptr;
    ZavCenterCanvasInterface* currentInterface = nullptr;
    std::shared_ptr<const ZavConfig> zavConfig;

    // "amountTarget", "mulitTarget" (references to the layouts), "zavPanel", "emailInput",
    // "accountInput", "waitPanel", "successPanel", "failPanel" (references).
    void Deserialize(const eng::PrefabReader& reader) override;
    // Wires the buttons prefabs cannot: every "CloseButton" closes its panel, every "ReturnButton"
    // the center, "SubmitButton" sends the form.
    void Awake() override;

    // Throws std::invalid_argument for an unknown layout type.
    void Init(CenterCanvasType type, std::shared_ptr<const ZavConfig> config, ZavCallbackManager& callbacks);
    // A configuration the center cannot show (none, or without items) is logged and leaves the
    // center closed, so the entry icon's click never throws into the host.
    void ShowCenter(CenterCanvasType type, std::shared_ptr<const ZavConfig> config, ZavCallbackManager& callbacks);
    void CloseCenter();
    // Hides the panel holding `pressed`, the button that was clicked.
    void CloseParent(eng::GameObject& pressed);
    void ShowZavPanel();
    void SubmitInfo();
    void SubmitSuccess(const std::string& reviewId);
    void SubmitFail(int64_t code, const std::string& errorMsg);
    void ShowFailWithTextID(const std::string& title, const std::string& text);
};

}  // namespace ZavNS
