#pragma once
#include <any>

#include "ui/ISettingUI.h"
#include "ui/SettingUI.h"
#include "ui/UIController.h"

namespace game {

class IAudio;
class ICamera;
class IGlobal;
class ITheme;

// The settings screen: shown by "U2UChangeUI" "SettingUI", hidden when the info or the reset
// screen opens; owns the sound switch's effect on the stored mute flag and the audio.
class SettingUIController : public UIController<SettingUI>, public ISettingUI {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/UI/SettingUI.prefab";
    static constexpr const char* Name = "SettingUI";

    SettingUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera, IAudio& audio, IGlobal& global);
    ~SettingUIController() override;

    eng::Task<> PreLoad(bool visible) override;
    void Dispose() override;

private:
    void OnSoundHandler(const std::any& payload);
    void OnChangeUIHandler(const std::any& payload);
    void OnPositive(const eng::Color& color);
    void OnNegative(const eng::Color& color);
    void Unhook();

    IGlobal* _global;
    ITheme* _theme;
    ICamera* _camera;
    IAudio* _audio;
};

}  // namespace game
