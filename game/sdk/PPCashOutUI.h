#pragma once
#include "ui/BaseUI.h"

namespace eng {
class AssetLoader;
class Button;
class Image;
class Text;
}  // namespace eng

namespace ZavNS {
class ZavConfig;
}

namespace game {

class IZavController;
class SimpleButton;

// The cash-out screen: the balance against the first cash-out target; both cash-out choices lead
// to the login screen once the balance reaches the target.
class PPCashOutUI : public BaseUI {
public:
    // "go_BtnRule", "go_BtnCloseW" (SimpleButton), "go_BtnPPCashOut", "go_BtnAmzCashOut" (buttons),
    // "go_TxtMoneyNum", "go_tip", "tip1" (texts), "ImgIconPP", "imgIconAmz" (images).
    void Deserialize(const eng::PrefabReader& reader) override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void SetPositive(const eng::Color& color) override;
    void SetNegative(const eng::Color& color) override;

    void RefreshData();

private:
    void ShowTip(int target);
    void OnBtnRule();
    void OnBtnClose();
    void OnBtnPPCashOut();
    void OnBtnAmzCashOut();

    eng::AssetLoader* _vfs = nullptr;
    IZavController* _zavController = nullptr;
    SimpleButton* go_BtnRule = nullptr;
    SimpleButton* go_BtnCloseW = nullptr;
    eng::Button* go_BtnPPCashOut = nullptr;
    eng::Button* go_BtnAmzCashOut = nullptr;
    eng::Text* go_TxtMoneyNum = nullptr;
    eng::Text* go_tip = nullptr;
    eng::Text* tip1 = nullptr;
    eng::Image* ImgIconPP = nullptr;
    eng::Image* imgIconAmz = nullptr;
    const ZavNS::ZavConfig* _zavConfig = nullptr;
    int _currentCash = 0;
    bool _started = false;
};

}  // namespace game
