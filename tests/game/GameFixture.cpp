/*
 * Boots the whole game headless on a chosen board and drives it frame by frame for the game tests.
 * Boot writes the board into a save, imports it, then starts the engine and runs frames until the
 * game announces its start. After that, tests inject pointer input, wait for the board to settle
 * and read the cells back. Engine, event bus, input and dump state are shared across the process,
 * so TearDown clears them.
 */
#include "GameFixture.h"

#include <fstream>
#include <sstream>
#include <string>

#include "boot/GameScenes.h"
#include "controller/ITouch.h"
#include "engine/app/EventBus.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/runner/Dump.h"
#include "engine/runner/Options.h"
#include "engine/runner/ScriptRunner.h"
#include "engine/store/SaveState.h"
#include "node/INode.h"
#include "node/Node.h"
#include "progress/SaveFile.h"

namespace game_test {

namespace {

constexpr const char* FixtureKey = "GameFixture.GameStart";


}  // namespace

// Rows are written as seen on screen, top first, split by '/' or a newline; blank rows are
// skipped. A cell is '.' for empty or a number with an optional '*' (kind 2) or 'c' (kind 1).
// Wrong counts fail the test, and surplus cells are ignored.
Board Board::Parse(std::string_view rows) {
    std::vector<std::vector<std::string>> lines;
    std::string row;
    auto flush = [&] {
        std::istringstream words(row);
        std::vector<std::string> cells;
        for (std::string w; words >> w;) cells.push_back(w);
        if (!cells.empty()) lines.push_back(cells);
        row.clear();
    };
    for (char c : rows) {
        if (c == '/' || c == '\n')
            flush();
        else
            row += c;
    }
    flush();
    EXPECT_EQ(lines.size(), 5u) << "a board has five rows";
    Board b{std::vector<int>(25, 0), std::vector<int>(25, 0)};
    for (size_t r = 0; r < lines.size() && r < 5; ++r) {
        EXPECT_EQ(lines[r].size(), 5u) << "row " << r << " needs five cells";
        // The first row is y = 4, so its cells land at indices 20 to 24.
        int y = 4 - int(r);
        for (size_t x = 0; x < lines[r].size() && x < 5; ++x) {
            std::string cell = lines[r][x];
            size_t i = x + 5 * size_t(y);
            if (cell == ".") continue;
            if (cell.back() == '*') b.kinds[i] = 2;
            if (cell.back() == 'c') b.kinds[i] = 1;
            // stoi stops at the suffix, so "8*" gives 8; a cell without a leading number throws.
            b.values[i] = std::stoi(cell);
        }
    }
    return b;
}

// `frameMs` must be above zero, as it divides the boot limit and steps the timed loops. A failed
// ASSERT returns from Boot only, so the caller carries on unless it checks.
void GameFixture::Boot(BootOptions options) {
    ASSERT_FALSE(_dir.Path().empty());
    ASSERT_TRUE(eng::Platform::SetDataDir(_dir.Path()));
    eng::Platform::SetAssetsDir(LINKFALL_TEST_ASSETS);
    eng::EventBus::Main().Clear();
    eng::Dump::Clear();
    eng::SaveState::Main().Reset();

    eng::Json level = options.level;
    if (options.board) {
        level["Data"] = options.board->values;
        level["NodeStateS"] = options.board->kinds;
    }
    eng::Json save{{"LevelData", level}, {"GlobalData", options.global}};
    std::filesystem::path file = _dir / "start-save.json";
    std::ofstream(file) << save.dump();
    auto error = game::SaveFile::Import(file);
    ASSERT_FALSE(error) << *error;

    eng::Options run;
    run.headless = true;
    run.noRender = !options.render;
    run.fixedDtMs = options.frameMs;
    _frameMs = options.frameMs;
    run.seed = options.seed;
    run.dataDir = _dir.Path();
    run.screenWidth = options.width;
    run.screenHeight = options.height;
    eng::Rng().Seed(options.seed);

    _engine = std::make_unique<eng::Engine>(run);
    auto failure = _engine->Init();
    ASSERT_FALSE(failure) << *failure;
    game::RegisterScenes();
    // Registered after the bus was cleared and before Start, so the event cannot be missed.
    eng::EventBus::Main().Register("GameStart", eng::EventBus::DefaultGroup, this, FixtureKey,
                                   [this](const std::any&) { _started = true; });
    _engine->Start();
    // Gives up after ten seconds of game time: 625 frames at 16 ms.
    for (int i = 0; i < 10000 / options.frameMs && !_started; ++i) {
        if (options.eachBootFrame) options.eachBootFrame();
        Frame();
    }
    ASSERT_TRUE(_started) << "the game did not start";
}

void GameFixture::TearDown() {
    eng::EventBus::Main().Remove("GameStart", eng::EventBus::DefaultGroup, this, FixtureKey);
    // There is no engine if Boot stopped early.
    if (_engine) _engine->Shutdown();
    _engine.reset();
    eng::Input::Reset();
    eng::EventBus::Main().Clear();
    eng::Dump::Clear();
}

void GameFixture::Frame() { _engine->RunFrame(); }

void GameFixture::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

void GameFixture::RunMs(int ms) {
    // Rounds up to whole frames: 100 ms at 16 ms a frame runs 7 frames, 112 ms.
    for (int t = 0; t < ms; t += _frameMs) Frame();
}

// Returns false when the limit runs out first. A frame is quiet when touch is unlocked and no node
// has a state flag other than Hit; cells without a node are passed over.
bool GameFixture::WaitIdle(int limitMs) {
    // Three quiet frames in a row: a merge opens the board for the frame before its fall closes it.
    int quiet = 0;
    for (int t = 0; t < limitMs && quiet < 3; t += _frameMs) {
        Frame();
        bool busy = Get<game::ITouch>().IsLocked();
        for (int i = 0; i < 25 && !busy; ++i)
            if (game::Node* n = NodeAt(i % 5, i / 5)) busy = (n->State() & ~game::NState::Hit) != game::NState::None;
        quiet = busy ? 0 : quiet + 1;
    }
    return quiet >= 3;
}

void GameFixture::Press(eng::Vec2 pixel) {
    eng::Input::InjectDown(pixel.x, pixel.y);
    Frame();
}

void GameFixture::MoveTo(eng::Vec2 pixel) {
    eng::Input::InjectMove(pixel.x, pixel.y);
    Frame();
}

void GameFixture::Release() {
    eng::Input::InjectUp();
    Frame();
}

// Each cell takes a frame of its own and the release one more, so the game sees every step of the
// path.
void GameFixture::Drag(std::initializer_list<eng::Int2> cells) {
    bool first = true;
    for (eng::Int2 c : cells) {
        if (first)
            Press(c.x, c.y);
        else
            MoveTo(c.x, c.y);
        first = false;
    }
    Release();
}

eng::Vec2 GameFixture::CellPixel(int x, int y) const {
    const eng::CellToScreen& mapper = eng::GetCellToScreen();
    EXPECT_TRUE(bool(mapper)) << "the board is not built";
    auto pixel = mapper ? mapper(x, y) : std::nullopt;
    EXPECT_TRUE(pixel.has_value()) << "cell " << x << "," << y << " is off the board";
    // After a recorded failure the zero pixel lets the test run on instead of throwing on an empty
    // optional.
    return pixel.value_or(eng::Vec2{});
}

eng::Json GameFixture::Dump() const { return eng::Dump::Build(); }

// Same order as Board::values, x + 5 * y from the bottom row up, so the two compare directly.
std::vector<int> GameFixture::Values() {
    std::vector<int> out;
    for (int i = 0; i < 25; ++i) out.push_back(Get<game::INode>().GetValue(i % 5, i / 5));
    return out;
}

std::vector<int> GameFixture::Kinds() {
    std::vector<int> out;
    for (int i = 0; i < 25; ++i) out.push_back(int(Get<game::INode>().GetNodeData(i % 5, i / 5).NodeState));
    return out;
}

int GameFixture::Value(int x, int y) { return Get<game::INode>().GetValue(x, y); }

game::Node* GameFixture::NodeAt(int x, int y) { return Get<game::INode>().GetNode(x, y); }

}  // namespace game_test
