#pragma once
// The real game booted headless in a benchmark's own process on a fixed 16 ms step (or on the
// real-time clock with a step of 0), from seed 7, driven frame by frame as the main loop drives it.
// Include it from one file of a benchmark.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boot/ChainFinder.h"
#include "boot/GameScenes.h"
#include "controller/ITouch.h"
#include "engine/app/EventBus.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Options.h"
#include "engine/runner/ScriptRunner.h"
#include "node/INode.h"
#include "node/Node.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"

namespace {

class BenchGame {
public:
    // Without `render` nothing is drawn; with it every frame goes to the offscreen surface.
    BenchGame(bool render, int width = 540, int height = 960, double fixedDtMs = 16) {
        eng::log::SetStderr(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "linkfall-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        _dir = pattern;
        eng::Platform::SetDataDir(_dir);
        eng::Platform::SetAssetsDir(LINKFALL_TEST_ASSETS);
        eng::Options options;
        options.headless = true;
        options.noRender = !render;
        options.fixedDtMs = fixedDtMs;
        options.seed = 7;
        options.screenWidth = width;
        options.screenHeight = height;
        options.dataDir = _dir;
        eng::Rng().Seed(7);
        _engine = std::make_unique<eng::Engine>(options);
        if (_engine->Init()) return;
        game::RegisterScenes();
        bool started = false;
        eng::EventBus::Main().Register("GameStart", eng::EventBus::DefaultGroup, this, "bench",
                                       [&started](const std::any&) { started = true; });
        _engine->Start();
        for (int i = 0; i < 1000 && !started; ++i) Frame();
        eng::EventBus::Main().Remove("GameStart", eng::EventBus::DefaultGroup, this, "bench");
        _ok = started && WaitIdle() < 2000;
    }
    ~BenchGame() {
        if (_engine) _engine->Shutdown();
        std::error_code ignored;
        if (!_dir.empty()) std::filesystem::remove_all(_dir, ignored);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    bool Ok() const { return _ok; }
    void Frame() { _engine->RunFrame(); }

    // Open board and no ball animating (the hint pulse aside) for three frames in a row;
    // `around` is handed each frame to run.
    template <class Around>
    int WaitIdle(Around&& around) {
        int frames = 0, quiet = 0;
        auto& registry = *eng::ServiceRegistry::Main();
        while (quiet < 3 && frames < 2000) {
            around([this] { Frame(); });
            ++frames;
            bool busy = registry.Get<game::ITouch>().IsLocked();
            for (int i = 0; i < 25 && !busy; ++i)
                if (game::Node* n = registry.Get<game::INode>().GetNode(i % 5, i / 5))
                    busy = (n->State() & ~game::NState::Hit) != game::NState::None;
            quiet = busy ? 0 : quiet + 1;
        }
        return frames;
    }
    int WaitIdle() {
        return WaitIdle([](auto&& frame) { frame(); });
    }

    // Drags autoplay's longest chain through the pointer; returns the frames the drag took.
    int Drag() {
        auto& matrix = dynamic_cast<game::IStageMatrix&>(eng::ServiceRegistry::Main()->Get<game::IStage>());
        std::vector<eng::Int2> chain = _finder.Find(matrix);
        const eng::CellToScreen& toScreen = eng::GetCellToScreen();
        for (size_t i = 0; i < chain.size(); ++i) {
            eng::Vec2 p = *toScreen(chain[i].x, chain[i].y);
            if (i == 0)
                eng::Input::InjectDown(p.x, p.y);
            else
                eng::Input::InjectMove(p.x, p.y);
            Frame();
        }
        eng::Input::InjectUp();
        Frame();
        return int(chain.size()) + 1;
    }

private:
    std::filesystem::path _dir;
    std::unique_ptr<eng::Engine> _engine;
    game::ChainFinder _finder;
    bool _ok = false;
};

}  // namespace
