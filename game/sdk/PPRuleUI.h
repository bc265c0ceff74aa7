#pragma once
#include "ui/BaseUI.h"

namespace game {

class SimpleButton;

// The rule screen: the cash-out rules, as written in its asset, with a close button.
class PPRuleUI : public BaseUI {
public:
    // "go_BtnClose" (SimpleButton).
    void Deserialize(const eng::PrefabReader& reader) override;
    void OnEnable() override;
    void OnDestroy() override;

    void SetPositive(const eng::Color& color) override;
    void SetNegative(const eng::Color& color) override;

private:
    SimpleButton* go_BtnClose = nullptr;
    bool _started = false;
};

}  // namespace game
