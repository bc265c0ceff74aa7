#pragma once
#include <cstdint>
#include <string>

#include "engine/tween/Tween.h"
#include "ui/BaseUI.h"

namespace eng {
class AssetLoader;
class Button;
class GameObject;
class Text;
class TextInput;
}  // namespace eng

namespace game {

class IZavController;
class SimpleButton;

// The login screen: the PayPal account and the e-mail address of a cash-out request, checked here
// and then sent to the center server for review.
class PPLoginUI : public BaseUI {
public:
    static constexpr float MsgSeconds = 0.3f;
    static constexpr const char* BadEmail = "Incorrect email address format. It should be user@example.com";
    static constexpr const char* BadAccount = "Incorrect PayPal account format. It should be user@example.com aaa";
    static constexpr const char* NoServer = "Server not responding";
    static constexpr const char* Submitted = "Your redeem request has been submitted.\r\n";

    // "go_BtnRule", "go_BtnCloseW", "go_BtnSure" (SimpleButton), "go_InputAccount", "go_InputEmail"
    // (text inputs), "go_Mask", "go_ContainerMsg", "go_info" (objects), "go_BtnOk" (button),
    // "go_TxtMsg" (text).
    void Deserialize(const eng::PrefabReader& reader) override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void SetPositive(const eng::Color& color) override;
    void SetNegative(const eng::Color& color) override;

    void OnBtnSure();
    void SubmitSuccess(const std::string& answer);
    void SubmitFail(int64_t code, const std::string& errorMsg);

private:
    void ShowTipMsg(const std::string& msg);
    void OnMsgBtnClose();
    void OnBtnRule();
    void OnBtnClose();

    eng::AssetLoader* _vfs = nullptr;
    IZavController* _zavController = nullptr;
    SimpleButton* go_BtnRule = nullptr;
    SimpleButton* go_BtnCloseW = nullptr;
    SimpleButton* go_BtnSure = nullptr;
    eng::TextInput* go_InputAccount = nullptr;
    eng::TextInput* go_InputEmail = nullptr;
    eng::GameObject* go_Mask = nullptr;
    eng::GameObject* go_ContainerMsg = nullptr;
    eng::GameObject* go_info = nullptr;
    eng::Button* go_BtnOk = nullptr;
    eng::Text* go_TxtMsg = nullptr;
    eng::Tween _msgTween;
    bool _closeAfterMsg = false;
    bool _started = false;
};

}  // namespace game
