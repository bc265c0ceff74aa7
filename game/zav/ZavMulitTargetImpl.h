#pragma once
#include <memory>
#include <string>

#include "zav/ZavCenterCanvasInterface.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace ZavNS {

// The multi-target layout: six target buttons, and a detail panel with an item's conditions.
class ZavMulitTargetImpl : public ZavCenterCanvasInterface {
public:
    static constexpr int kButtons = 6;
    static constexpr int kConditionRows = 3;  // rows after the cash row
    static constexpr const char* kPassColor = "#00FF01FF";
    static constexpr const char* kFailColor = "#F70707FF";

    eng::Text* amountText = nullptr;
    eng::GameObject* buttons = nullptr;
    eng::GameObject* itemDetailPanel = nullptr;
    int currentClickIndex = 0;
    std::shared_ptr<const ZavConfig> zavConfig;

    // "amountText", "buttons", "itemDetailPanel" (references).
    void Deserialize(const eng::PrefabReader& reader) override;
    // Wires the target buttons and the detail panel's redeem button.
    void Awake() override;

    void Init(ZavCenterCanvas& canvas, std::shared_ptr<const ZavConfig> config) override;
    void BeforeShowZavPanel() override;
    ZavItem GetSubmitItem() override;
    void UpdateAmount() override;

    // A target button was clicked: `name` is the button's object name ("g0" … "g5").
    void ClickDH(const std::string& name);
    void ShowItemDetailPanel();
    static void SetItemDetailCondition(eng::GameObject& row, const std::string& achieveName, const std::string& text,
                                       bool pass, const std::string& now, const std::string& target);

private:
    ZavCenterCanvas* _canvas = nullptr;
};

}  // namespace ZavNS
