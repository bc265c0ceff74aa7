/*
 * Hides the reset screen when the settings open; closing the settings does not affect it.
 */
#include "ui/ResetUIController.h"

namespace game {

void ResetUIController::OnChangeUI(const events::U2UChangeUI& change, ResetUI&) {
    if (change.Name == Name)
        SetActive(change.Open);
    else if (change.Name == "SettingUI" && change.Open)
        SetActive(false);
}

}  // namespace game
