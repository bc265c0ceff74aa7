/*
 * Checks which touch commands the controller sends for injected pointer input, and when it sends
 * none. The controller samples input from the shared frame updates between the game's start and
 * end events and passes board positions to a recorder. A frame of the fixture reads the input,
 * marks whether the UI took the press and then runs the updates, in that order. Input, bus and
 * updates are shared by the process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PoolKit.h"
#include "controller/CameraController.h"
#include "controller/TouchController.h"
#include "core/ConstGame.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Platform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "handler/ICommand.h"

using game::CState;

namespace {

// Keeps the touch commands it is given.
struct Recorder : game::ICommand {
    struct Touch {
        CState state;
        eng::Vec3 pos;
    };
    std::vector<Touch> touches;
    // The one command that is kept; the rest do nothing, as these tests look at touches alone.
    void AddTouchCommand(CState state, eng::Vec3 pos) override { touches.push_back({state, pos}); }
    void AddConnectCommand(CState, eng::Int2) override {}
    void AddMergeCommand(game::Croods) override {}
    void AddFallCommand(game::Croods) override {}
    void AddShuffleCommand() override {}
    void AddFilterCommand(int) override {}
    void AddDoubleCommand() override {}
    void AddPostCommand(int, int, double, eng::Int2, bool) override {}
    void AddHitCommand() override {}
    bool BoardChangeQueued() const override { return false; }

    std::vector<CState> States() const {
        std::vector<CState> out;
        for (auto& t : touches) out.push_back(t.state);
        return out;
    }
};

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        board_test::ResetKernel();
        eng::Input::Reset();
        _saved = eng::Platform::ScreenSize();
        eng::Platform::SetScreenSize({1080, 1920});
        // The main camera is in place before the camera controller is built and given the board's
        // bounds.
        auto& cam = eng::GameObject::Create("Main Camera");
        cam.AddComponent<eng::Camera>().SetMain(true);
        _camera = std::make_unique<game::CameraController>();
        _camera->Init({{4.5f, 4.5f, 0}, {9.8f, 9.8f, 0}});
        _touch = std::make_unique<game::TouchController>(*_camera, _commands);
    }
    void TearDown() override {
        // The touch controller goes first, while the camera and recorder it was given are still
        // alive and the shared state is not yet reset.
        _touch.reset();
        eng::Input::Reset();
        eng::Platform::SetScreenSize(_saved);
        board_test::ResetKernel();
    }

    void Start() { eng::EventBus::Main().Raise(game::events::GameStart::Event); }
    void End() { eng::EventBus::Main().Raise(game::events::GameEnd::Event); }
    // One frame of input and updates; `takenByUI` is what the UI's hit test found for a press.
    void Frame(bool takenByUI = false) {
        // The mark has to be set between reading the input and running the updates, because the
        // controller samples during the run. It is set just in the frame of a press, so later
        // frames of a drag leave it as it was.
        eng::Input::BeginFrame({});
        if (eng::Input::PointerDown()) eng::Input::SetPressTakenByUI(takenByUI);
        eng::FrameUpdates::Main().Run();
    }

    eng::Int2 _saved;
    std::unique_ptr<game::CameraController> _camera;
    Recorder _commands;
    std::unique_ptr<game::TouchController> _touch;
};

}  // namespace

TEST_F(TouchTest, APressSendsBeganMovedAndEndedInBoardUnits) {
    Start();
    eng::Input::InjectDown(540, 960);
    Frame();
    eng::Input::InjectMove(600, 900);
    Frame();
    Frame();
    eng::Input::InjectUp();
    Frame();
    Frame();
    using enum CState;
    // The frame of the press sends two commands, the two held frames one each, even without
    // movement, and the release one; the frame after it sends nothing.
    EXPECT_EQ(_commands.States(), (std::vector{BeganTouch, MovedTouch, MovedTouch, MovedTouch, EndedTouch}));
    const auto& t = _commands.touches;
    // The middle of the screen is the middle of the board across, 4.5, but lies 1.2 above it in
    // height.
    EXPECT_NEAR(t[0].pos.x, 4.5f, 1e-3);
    EXPECT_NEAR(t[0].pos.y, 5.7f, 1e-3);
    EXPECT_EQ(t[0].pos.z, game::ConstGame::NodeDepth);
    EXPECT_GT(t[2].pos.x, t[0].pos.x);  // the finger moved right and up
    EXPECT_GT(t[2].pos.y, t[0].pos.y);
    // The end of a touch carries the error position with depth 0, not the point of release.
    EXPECT_EQ(t[4].pos, (eng::Vec3{game::ConstGame::ErrorPosition.x, game::ConstGame::ErrorPosition.y, 0}));
}

TEST_F(TouchTest, ATapWithinOneFrameSendsAllThreeInOrder) {
    Start();
    eng::Input::InjectDown(100, 100);
    eng::Input::InjectUp();
    Frame();
    using enum CState;
    EXPECT_EQ(_commands.States(), (std::vector{BeganTouch, MovedTouch, EndedTouch}));
}

// The press falls in a frame before the start, so after it the held pointer yields one command
// instead of the two a fresh press sends.
TEST_F(TouchTest, NothingIsSampledBeforeGameStartOrAfterGameEnd) {
    eng::Input::InjectDown(100, 100);
    Frame();
    EXPECT_TRUE(_commands.touches.empty());
    EXPECT_TRUE(_touch->IsLocked());
    Start();
    Frame();
    EXPECT_FALSE(_touch->IsLocked());
    EXPECT_EQ(_commands.touches.size(), 1u);
    End();
    Frame();
    EXPECT_EQ(_commands.touches.size(), 1u);
    EXPECT_EQ(eng::FrameUpdates::Main().Count(), 0u);
}

// The lock comes after the start because the start event unlocks. Nothing is made up for later:
// once unlocked the pointer is already up, and no end is sent.
TEST_F(TouchTest, LockedDraggingQueuesNothingAndTheReleaseIsLost) {
    Start();
    _touch->Lock();
    eng::Input::InjectDown(100, 100);
    Frame();
    eng::Input::InjectMove(300, 300);
    Frame();
    eng::Input::InjectUp();
    Frame();
    EXPECT_TRUE(_commands.touches.empty());
    _touch->Unlock();
    Frame();
    EXPECT_TRUE(_commands.touches.empty());
}

// The mark made on the press holds until the next press. The following frames pass false, but
// without a new press the fixture does not touch the mark, so the whole drag and its release stay
// away from the board.
TEST_F(TouchTest, APressTakenByTheUIReachesTheBoardNotAtAll) {
    Start();
    eng::Input::InjectDown(540, 1800);
    Frame(/*takenByUI=*/true);
    eng::Input::InjectMove(540, 900);  // dragging off the button over the balls
    Frame();
    eng::Input::InjectUp();
    Frame();
    EXPECT_TRUE(_commands.touches.empty());
    // The next press on the board is the board's again.
    eng::Input::InjectDown(540, 900);
    Frame(false);
    EXPECT_EQ(_commands.States(), (std::vector{CState::BeganTouch, CState::MovedTouch}));
}

TEST_F(TouchTest, ASecondGameStartDoesNotSampleTwice) {
    Start();
    Start();
    EXPECT_EQ(eng::FrameUpdates::Main().Count(), 1u);
    eng::Input::InjectDown(100, 100);
    Frame();
    // One press gives a began and a moved command; sampling twice in the frame would give more
    // than these 2.
    EXPECT_EQ(_commands.touches.size(), 2u);
}

// Both the frame update and the two event handlers have to go, or a later start event could reach
// a controller that has been disposed of.
TEST_F(TouchTest, DisposeStopsEverything) {
    Start();
    _touch->Dispose();
    EXPECT_EQ(eng::FrameUpdates::Main().Count(), 0u);
    EXPECT_EQ(eng::EventBus::Main().HandlerCount(game::events::GameStart::Event), 0u);
    EXPECT_EQ(eng::EventBus::Main().HandlerCount(game::events::GameEnd::Event), 0u);
}
