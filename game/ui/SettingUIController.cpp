/*
 * Connects the settings view to the stored mute flag and the audio. A sound click comes back here
 * as U2GSound, flips the flag and passes the result to both view and audio, while the base class
 * delivers the screen changes.
 */
#include "ui/SettingUIController.h"

#include "controller/IAudio.h"
#include "progress/IGlobal.h"

namespace game {

SettingUIController::SettingUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera, IAudio& audio,
                                         IGlobal& global)
    : ThemedScreenController<SettingUI>(vfs, theme, camera, Name, true), _global(&global), _audio(&audio) {
    _onSound = eng::EventBus::Main().Subscribe(events::U2GSound::Event, this, &SettingUIController::OnSoundHandler);
}

// The subscription goes first, because OnSoundHandler uses both pointers without a check.
void SettingUIController::Dispose() {
    _onSound.Dispose();
    _global = nullptr;
    _audio = nullptr;
    ThemedScreenController<SettingUI>::Dispose();
}

// The flag is read back after the flip, so view and audio follow the stored value; the audio
// switches even without a view.
void SettingUIController::OnSoundHandler(const std::any&) {
    _global->SetMute(!_global->Mute());
    const bool mute = _global->Mute();
    if (SettingUI* view = UI.get()) view->SetSoundMute(mute);
    _audio->SetMute(mute);
}

void SettingUIController::OnChangeUI(const events::U2UChangeUI& change, SettingUI& view) {
    if (change.Name == Name) {
        SetActive(change.Open);
        // The switch is set from the stored flag at each opening.
        if (change.Open) view.Show(_global->Mute());
    } else if ((change.Name == "ResetUI" || change.Name == "InfoUI") && change.Open) {
        SetActive(false);
    }
}

}  // namespace game
