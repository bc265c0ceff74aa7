/*
 * Checks how the camera service fits the board on the screen and converts points between screen,
 * UI and board. The fixture builds a bare scene with a main and a UI camera; a test sets the
 * screen size, creates the controller and calls Init with the board's view. That order matters,
 * because the controller reads the size when it is created and afterwards follows the resize event
 * until it is disposed.
 */
#include <gtest/gtest.h>

#include "PoolKit.h"
#include "controller/CameraController.h"
#include "engine/app/EventBus.h"
#include "engine/core/Platform.h"
#include "engine/runner/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

namespace {

// The board view of a 5 × 5 board.
const game::Bounds View{{4.5f, 4.5f, 0}, {9.8f, 9.8f, 0}};

class CameraTest : public ::testing::Test {
protected:
    // The screen size is global, so it is saved here and put back in TearDown; otherwise the last
    // size set would carry over into later tests. The cameras belong to their game objects, and
    // the fixture only borrows the pointers.
    void SetUp() override {
        board_test::ResetKernel();
        _saved = eng::Platform::ScreenSize();
        auto& main = eng::GameObject::Create("Main Camera");
        _main = &main.AddComponent<eng::Camera>();
        _main->SetMain(true);
        auto& ui = eng::GameObject::Create("UI Camera");
        ui.transform().SetPosition({0, 0, -100});
        _ui = &ui.AddComponent<eng::Camera>();
        _ui->SetDepth(1);
    }
    void TearDown() override {
        eng::Platform::SetScreenSize(_saved);
        board_test::ResetKernel();
    }

    eng::Int2 _saved;
    eng::Camera* _main = nullptr;
    eng::Camera* _ui = nullptr;
};

}  // namespace

TEST_F(CameraTest, TheZoomFollowsTheScreenShape) {
    struct Case {
        int width, height;
        float size;
    };
    // On the narrow screens half the view's width is divided by the aspect ratio: 4.9 × 1920 /
    // 1080 = 8.7111 and 4.9 × 2340 / 1080 = 10.6167. At 3:4 that would give only 6.53, but the
    // size there is 10.8.
    const Case cases[] = {{1536, 2048, 10.8f}, {1080, 1920, 8.711111f}, {1080, 2340, 10.616667f}, {540, 960, 8.711111f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        eng::Platform::SetScreenSize({c.width, c.height});
        game::CameraController camera;
        camera.Init(View);
        EXPECT_NEAR(_main->OrthographicSize(), c.size, 1e-3);
        EXPECT_EQ(_main->transform().Position(), (eng::Vec3{4.5f, 5.7f, 0}));
    }
}

TEST_F(CameraTest, OnANineBySixteenScreenTheBoardSpansTheWidth) {
    eng::Platform::SetScreenSize({1080, 1920});
    game::CameraController camera;
    camera.Init(View);
    // The view reaches 4.9 to each side of 4.5, from -0.4 to 9.4, and these ends must meet the
    // screen's edges.
    EXPECT_NEAR(_main->WorldToScreen({-0.4f, 4.5f, 10}).x, 0.f, 0.05f);
    EXPECT_NEAR(_main->WorldToScreen({9.4f, 4.5f, 10}).x, 1080.f, 0.05f);
}

TEST_F(CameraTest, OnAWideScreenTheBoardLeavesRoomOnBothSides) {
    eng::Platform::SetScreenSize({1536, 2048});
    game::CameraController camera;
    camera.Init(View);
    float left = _main->WorldToScreen({-0.4f, 4.5f, 10}).x;
    float right = _main->WorldToScreen({9.4f, 4.5f, 10}).x;
    // Size 10.8 at aspect 0.75 shows 8.1 to each side, so the screen starts at x = -3.6. The
    // margin of 3.2 out of 16.2 units is about 303 of the 1536 pixels.
    EXPECT_GT(left, 100.f);
    EXPECT_NEAR(left, 1536.f - right, 0.05f);
}

TEST_F(CameraTest, ScreenPointsBecomeBoardPoints) {
    eng::Platform::SetScreenSize({1080, 1920});
    game::CameraController camera;
    camera.Init(View);
    // The camera sits 1.2 above the board's centre, so the middle of the screen is y = 5.7 and not
    // 4.5.
    eng::Vec3 centre = camera.GameScreenToWorldPoint({540, 960, 0});
    EXPECT_NEAR(centre.x, 4.5f, 1e-4);
    EXPECT_NEAR(centre.y, 5.7f, 1e-4);
    // Round trip through a cell centre.
    eng::Vec2 pixel = _main->WorldToScreen({0.9f, 0.9f, 10});
    eng::Vec3 back = camera.GameScreenToWorldPoint({pixel.x, pixel.y, 0});
    EXPECT_NEAR(back.x, 0.9f, 1e-3);
    EXPECT_NEAR(back.y, 0.9f, 1e-3);
}

TEST_F(CameraTest, AScreenElementIsFoundOnTheBoard) {
    eng::Platform::SetScreenSize({1080, 1920});
    game::CameraController camera;
    camera.Init(View);
    EXPECT_EQ(camera.GetUICamera(), _ui);
    EXPECT_EQ(camera.UICamera(), _ui);
    // The middle of what the UI camera sees is the middle of what the board camera sees.
    eng::Vec3 onBoard = camera.UIScreenToWorldPoint({0, 0, 0});
    EXPECT_NEAR(onBoard.x, 4.5f, 1e-3);
    EXPECT_NEAR(onBoard.y, 5.7f, 1e-3);
}

TEST_F(CameraTest, TheScreenSizeIsReadOnce) {
    eng::Platform::SetScreenSize({1080, 1920});
    game::CameraController camera;
    // Changed after creation but before Init: had Init read the size again, the result would be
    // 10.8.
    eng::Platform::SetScreenSize({1536, 2048});
    camera.Init(View);
    EXPECT_NEAR(_main->OrthographicSize(), 8.711111f, 1e-3);
}

TEST_F(CameraTest, WithoutAUICameraOnlyItsConversionIsLost) {
    eng::GameObject::Destroy(_ui->gameObject());
    // The frame is ended before the controller is created, so that it finds no UI camera. From
    // here on _ui points to a destroyed object and must not be used.
    eng::SceneManager::EndFrame();
    eng::Platform::SetScreenSize({1080, 1920});
    game::CameraController camera;
    EXPECT_EQ(camera.GetUICamera(), nullptr);
    camera.Init(View);
    EXPECT_NEAR(_main->OrthographicSize(), 8.711111f, 1e-3);
    EXPECT_NEAR(camera.GameScreenToWorldPoint({540, 960, 0}).x, 4.5f, 1e-4);
}

TEST_F(CameraTest, AResizedScreenRefitsTheZoomAndKeepsTheWholeBoardOnIt) {
    eng::Platform::SetScreenSize({1080, 1920});
    game::CameraController camera;
    camera.Init(View);
    struct Case {
        int width, height;
        float size;
    };
    for (const Case& c : {Case{400, 933, 11.42925f}, Case{900, 1200, 10.8f}, Case{540, 960, 8.711111f}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        eng::Platform::SetScreenSize({c.width, c.height});
        // The refit is driven by this event and uses the new size: for 400 by 933 it gives 4.9 ×
        // 933 / 400 = 11.42925.
        eng::EventBus::Main().Raise(eng::ScreenResizedEvent);
        EXPECT_NEAR(_main->OrthographicSize(), c.size, 1e-3);
        // The whole board stays on the screen.
        EXPECT_GE(_main->WorldToScreen({-0.4f, 4.5f, 10}).x, -0.05f);
        EXPECT_LE(_main->WorldToScreen({9.4f, 4.5f, 10}).x, c.width + 0.05f);
    }
    camera.Dispose();
    // A controller that still listened would move to 10.6167 here; instead the size stays at that
    // of the last case, 540 by 960.
    eng::Platform::SetScreenSize({1080, 2340});
    eng::EventBus::Main().Raise(eng::ScreenResizedEvent);
    EXPECT_NEAR(_main->OrthographicSize(), 8.711111f, 1e-3) << "a disposed camera service no longer follows";
}
