/*
 * Opens and closes the info screen on change events that carry its own name, ignoring the others.
 */
#include "ui/InfoUIController.h"

#include "progress/ILevel.h"

namespace game {

InfoUIController::InfoUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera, ILevel& level)
    : ThemedScreenController<InfoUI>(vfs, theme, camera, Name, false), _level(&level) {}

void InfoUIController::Dispose() {
    _level = nullptr;
    ThemedScreenController<InfoUI>::Dispose();
}

void InfoUIController::OnChangeUI(const events::U2UChangeUI& change, InfoUI& view) {
    if (change.Name != Name) return;
    SetActive(change.Open);
    // The range is read at each opening, so the badges follow the level's current values.
    if (change.Open) view.Show(_level->MinValue(), _level->MaxValue());
}

}  // namespace game
