#pragma once
// The ball and line pools on their own, on the real prefabs, with the kernel driven by hand at a
// fixed step: for the animations and the cell records, where a whole game would only blur what a
// test looks at.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runner/Engine.h"
#include "engine/app/EventBus.h"
#include "engine/app/FrameUpdates.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/EngineComponents.h"
#include "engine/core/Time.h"
#include "engine/runner/Dump.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Scheduler.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"
#include "node/LineController.h"
#include "node/NodeController.h"

namespace board_test {

constexpr int FrameMs = 16;

// One frame of the main loop without its window.
inline void Frame() {
    eng::Time().Advance(FrameMs / 1000.0);
    eng::Engine::StepWithoutWindow();
}

// Frames covering at least `ms` of game time.
inline void RunMs(int ms) {
    for (int t = 0; t < ms; t += FrameMs) Frame();
}

inline void ResetKernel() {
    eng::DestroyDetachedTasks();
    eng::Scheduler::Main().Clear();
    eng::Tweens::Clear();
    eng::FrameUpdates::Main().Clear();
    eng::EventBus::Main().Clear();
    eng::Dump::Clear();
    eng::SceneManager::Reset();
    eng::Time() = eng::FrameTime{};
}

// Runs frames until the task is done (at most ten seconds of game time).
inline void Await(const eng::Task<>& task) {
    for (int i = 0; i < 625 && !task.Done(); ++i) Frame();
    ASSERT_TRUE(task.Done());
}

class PoolKit : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKernel();
        eng::RegisterEngineComponents();
        _vfs = std::make_unique<eng::AssetLoader>(LINKFALL_TEST_ASSETS);
        _nodes = std::make_unique<game::NodeController>(*_vfs);
        _lines = std::make_unique<game::LineController>(*_vfs);
        eng::Task<> nodes = _nodes->PreLoad(25, 5, 5, 5);
        eng::Task<> lines = _lines->PreLoad(25, 5, 5, 5);
        Await(nodes);
        Await(lines);
    }
    void TearDown() override {
        _lines.reset();
        _nodes.reset();
        ResetKernel();
    }

    // A ball of value `p` in cell (x, y), placed at the cell's centre.
    game::Node& Place(int x, int y, int p, game::ENodeState kind = game::ENodeState::ENormal) {
        _nodes->RentNode(kind, p, x, y, CellCentre(x, y));
        return *_nodes->GetNode(x, y);
    }
    static eng::Vec3 CellCentre(int x, int y) { return {x * 1.8f + 0.9f, y * 1.8f + 0.9f, 10}; }

    std::unique_ptr<eng::AssetLoader> _vfs;
    std::unique_ptr<game::NodeController> _nodes;
    std::unique_ptr<game::LineController> _lines;
};

}  // namespace board_test
