#pragma once
#include <any>

#include "engine/core/Subscription.h"
#include "ui/ISettingUI.h"
#include "ui/SettingUI.h"
#include "ui/ThemedScreenController.h"

namespace game {

class IAudio;
class IGlobal;

// The settings screen: shown by "U2UChangeUI" "SettingUI", hidden when the info or the reset
// screen opens; owns the sound switch's effect on the stored mute flag and the audio.
class SettingUIController : public ThemedScreenController<SettingUI>, public ISettingUI {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/UI/SettingUI.prefab";
    static constexpr const char* Name = "SettingUI";

    SettingUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera, IAudio& audio, IGlobal& global);

    eng::Task<> PreLoad(bool visible) override { return LoadThemed(AssetKey, visible); }
    void Dispose() override;

private:
    void OnSoundHandler(const std::any& payload);
    void OnChangeUI(const events::U2UChangeUI& change, SettingUI& view) override;

    IGlobal* _global;
    IAudio* _audio;
    eng::Subscription _onSound;
};

}  // namespace game
