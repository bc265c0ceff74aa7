/*
 * Fills the engine's hooks with the game's scenes, save options and autoplay, then hands control
 * to RunApplication.
 */
#include "boot/Autoplay.h"
#include "boot/GameScenes.h"
#include "boot/SaveOptions.h"
#include "engine/runner/Application.h"

int main(int argc, char** argv) {
    eng::AppHooks hooks;
    hooks.registerScenes = game::RegisterScenes;
    game::AddSaveOptions(hooks);
    game::Autoplay::Install(hooks);
    return eng::RunApplication(argc, argv, hooks);
}
