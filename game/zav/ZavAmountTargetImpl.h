#pragma once
#include <memory>

#include "zav/ZavCenterCanvasInterface.h"

namespace eng {
class Button;
class GameObject;
class Text;
}  // namespace eng

namespace ZavNS {

// The single-target layout: the balance, how far it is from the first item, and the cash-out buttons.
class ZavAmountTargetImpl : public ZavCenterCanvasInterface {
public:
    eng::GameObject* rulePanel = nullptr;
    eng::Text* amountText = nullptr;
    eng::Text* middleTips = nullptr;
    eng::Text* tipsAmountText = nullptr;
    eng::Button* paypalCashOutButton = nullptr;
    eng::Button* awsCashOutButton = nullptr;
    std::shared_ptr<const ZavConfig> zavConfig;
    bool canCash = false;
    ZavCenterCanvas* zavCenterCanvas = nullptr;

    // "rulePanel", "amountText", "middleTips", "tipsAmountText", "paypalCashOutButton",
    // "awsCashOutButton" (references); "ruleButton" and "ruleCloseButton" (references to the
    // buttons that open and close the rules, wired here).
    void Deserialize(const eng::PrefabReader& reader) override;
    void Awake() override;

    void Init(ZavCenterCanvas& canvas, std::shared_ptr<const ZavConfig> config) override;
    void BeforeShowZavPanel() override {}
    ZavItem GetSubmitItem() override;
    void UpdateAmount() override;

    void ClickCashOut();
    void OpenRule();
    void CloseRule();

private:
    eng::Button* _ruleButton = nullptr;
    eng::Button* _ruleCloseButton = nullptr;
};

}  // namespace ZavNS
