#pragma once
#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Subscription.h"
#include "engine/runner/Application.h"
#include "engine/task/Task.h"

namespace game {

// `--autoplay N`: plays N moves through the real input path, as a player would. Each move drags
// the longest chain the link rule allows with the pointer, then waits until the board is unlocked
// and every queued command has run. A board without a chain is shuffled or filtered with a free
// prop use when there is one; otherwise autoplay stops early and says so. A reward pop-up is taken
// as a keen player would: a free reward collected at once, an advert one by watching the advert to
// its end (no advert to watch: "no thanks"). It starts at the first
// "GameStart", or after the script when one is given, and ends the program when it is done.
class Autoplay {
public:
    // Adds the option and chains the end-of-script hook.
    static void Install(eng::AppHooks& hooks);
    static Autoplay& Instance();

    std::optional<std::string> SetMoves(std::string_view value);
    bool Running() const { return _running; }
    // Starts playing (once); the runner calls this at the first "GameStart" or after the script.
    void Start();

private:
    void OnGameStart(const std::any& arg);
    eng::Task<> Play();
    eng::Task<> WaitIdle();
    // Drags the chain; false when the board did not take it.
    eng::Task<bool> Drag(std::vector<eng::Int2> chain);
    // Presses the tool-bar button of a free shuffle or filter; false when there is none.
    eng::Task<bool> UseFreeProp();
    eng::Task<> Press(std::string_view button, std::string_view request);
    // Takes the reward pop-ups (and their adverts) until none is shown.
    eng::Task<> TakeRewards();
    void Finish(const std::string& why);

    int _requested = 0;
    int _played = 0;
    bool _started = false;
    bool _running = false;
    eng::Subscription _onGameStart;
};

}  // namespace game
