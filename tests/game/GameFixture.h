#pragma once
// The real game, booted headless in this process: its own temp data folder, a fixed 16 ms step, a
// fixed seed, the packaged assets. A test writes the save it starts from (as `--import-save` does),
// boots, then runs frames and moves the pointer; it reaches the services through the registry and
// looks at the state through the runner's dump.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/RunLinkfall.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Math.h"
#include "engine/format/Json.h"
#include "engine/runner/Engine.h"

namespace game {
class Node;
}

namespace game_test {

constexpr int FrameMs = 16;

// A board as the player sees it: five rows of five values, the top row first. A value followed by
// "*" is a reward ball, by "c" a corner kind; "." is an empty cell.
//   "1 2 3 4 5 / 2 3 4 5 1 / ..."  (rows split by "/" or new lines)
struct Board {
    std::vector<int> values;  // index x + 5y, y = 0 the bottom row
    std::vector<int> kinds;
    static Board Parse(std::string_view rows);
};

struct BootOptions {
    std::optional<Board> board;
    // Further fields of the records, by their stored names: {"MinValue": 2}, {"Mute": true}.
    eng::Json level = eng::Json::object();
    eng::Json global = eng::Json::object();
    uint64_t seed = 7;
    int width = 540;
    int height = 960;
    bool render = false;
    // The fixed step of one frame: 16 plays at 60 frames a second, 8 at 120.
    int frameMs = FrameMs;
    // Called before each frame until "GameStart", to act while the game is still loading.
    std::function<void()> eachBootFrame = {};
};

class GameFixture : public ::testing::Test {
protected:
    void TearDown() override;

    // Writes the save, starts the engine and runs frames until "GameStart" (fails the test when it
    // does not come within ten seconds of game time).
    void Boot(BootOptions options = {});

    void Frame();
    void Frames(int count);
    // Frames covering at least `ms` of game time.
    void RunMs(int ms);
    // Frames until touch input is open again and no ball animates (the hint pulse aside); false
    // when that does not happen within `limitMs`.
    bool WaitIdle(int limitMs = 5000);

    // The pointer, in screen pixels or on a cell's centre; each takes one frame.
    void Press(eng::Vec2 pixel);
    void MoveTo(eng::Vec2 pixel);
    void Press(int x, int y) { Press(CellPixel(x, y)); }
    void MoveTo(int x, int y) { MoveTo(CellPixel(x, y)); }
    void Release();
    // Press on the first cell, move over the others a frame each, release.
    void Drag(std::initializer_list<eng::Int2> cells);
    eng::Vec2 CellPixel(int x, int y) const;

    template <class I>
    I& Get() {
        return eng::ServiceRegistry::Main()->Get<I>();
    }
    eng::Json Dump() const;
    // The node pool's records, index x + 5y.
    std::vector<int> Values();
    std::vector<int> Kinds();
    int Value(int x, int y);
    game::Node* NodeAt(int x, int y);

    linkfall_test::TempDir _dir;
    std::unique_ptr<eng::Engine> _engine;
    bool _started = false;
    int _frameMs = FrameMs;
};

}  // namespace game_test
