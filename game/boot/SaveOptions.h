#pragma once
#include "engine/runner/Application.h"

namespace game {

// "--import-save FILE" and "--export-save FILE": the import runs before the game starts and, when
// both are given, before the export; the export ends the program.
void AddSaveOptions(eng::AppHooks& hooks);

}  // namespace game
