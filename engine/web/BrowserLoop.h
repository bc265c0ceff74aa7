#pragma once
#include <memory>

namespace eng {

class Engine;
struct Options;

namespace web {

// Without --screen the game draws at the canvas's size in device pixels, as the page set it
// (see web/BRIDGE.md), so it is crisp at any device pixel ratio.
void FitScreenToCanvas(int argc, const char* const* argv, Options& options);

// Hands the started engine to the browser, which runs its frames from its animation frames (the
// same frame as Engine::RunFrame), and returns at once: main() returns and the page keeps the
// program alive. Also: the page hidden or closed is the engine's background (AppPause, the data
// folder copied to the page's storage), shown again its foreground; a finished run stops the
// frames, writes what --dump and --screenshot ask for and tells the page "ended".
void RunInBrowser(std::unique_ptr<Engine> engine);

}  // namespace web
}  // namespace eng
