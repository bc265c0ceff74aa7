#pragma once
#include "engine/task/Task.h"
#include "ui/BaseUI.h"

namespace eng {
class Image;
}

namespace game {

class SettingButton;
class SimpleButton;
class SimpleToggle;

// The settings screen's view: the sound switch, the theme, info and reset rows and the way back.
class SettingUI : public BaseUI {
public:
    // Each button stays locked this long after its click.
    static constexpr int ClickLockMs = 333;

    // "soundBtn" (SimpleToggle), "themeBtn", "infoBtn", "resetBtn" (SettingButton), "returnBtn"
    // (SimpleButton), "background" (image).
    void Deserialize(const eng::PrefabReader& reader) override;
    void OnEnable() override;
    void OnDestroy() override;

    void SetPositive(const eng::Color& color) override;
    // The full-screen background, dimmed.
    void SetNegative(const eng::Color& color) override;

    // Captions and colours of the four rows; the switch closed when `mute`.
    void Show(bool mute);
    void SetSoundMute(bool mute);

private:
    eng::Task<> OnSoundClick();
    eng::Task<> OnThemeClick();
    eng::Task<> OnInfoClick();
    eng::Task<> OnResetClick();
    eng::Task<> OnReturnClick();

    SimpleToggle* _soundBtn = nullptr;
    SettingButton* _themeBtn = nullptr;
    SettingButton* _infoBtn = nullptr;
    SettingButton* _resetBtn = nullptr;
    SimpleButton* _returnBtn = nullptr;
    eng::Image* _background = nullptr;
    bool _started = false;
};

}  // namespace game
