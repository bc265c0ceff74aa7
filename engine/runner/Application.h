#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/runner/Options.h"

namespace eng {

// What the game hands to the runner. Everything is optional; an engine with no scenes still runs
// frames.
struct AppHooks {
    // Registers the game's scenes with SceneManager::Register; the runner then loads build index 0.
    std::function<void()> registerScenes;
    // Options of the game's own (for example --autoplay N, --import-save FILE).
    std::vector<ExtraOption> options;
    // Run in order right after the command line, the script and the settings are read, before the
    // data folder, the log or anything else exists: a check that ends the program (by returning a
    // status) leaves nothing behind.
    std::vector<std::function<std::optional<int>(const Options&)>> checks;
    // Run in order once the data folder, the log, the random seed and the settings are set up and
    // before any window or scene exists. Returning a status ends the program with it at once (an
    // export that is done, an import that failed); returning nothing goes on to the next hook.
    std::vector<std::function<std::optional<int>(const Options&)>> preStart;
    // Called when the script's last line has run. Returning true keeps the program running (the
    // game ends it later with Engine::Quit, e.g. when autoplay is done); false, or no hook, ends it.
    std::function<bool()> onScriptEnd;
};

// The whole life of the program: options, set-up, the main loop, shutdown. Returns the exit status:
// 0 for a normal end, 2 for a bad option or value, a bad script line, or a failure to set up.
int RunApplication(int argc, char** argv, const AppHooks& hooks);

}  // namespace eng
