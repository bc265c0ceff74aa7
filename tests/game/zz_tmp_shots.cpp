/*
 * Plays one drag and merge on a fixed board with rendering on and saves a screenshot at each
 * stage. The test is skipped unless B1_SHOTS is set, and nothing checks the pictures.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include "GameFixture.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/scene/GameObject.h"

using game_test::Board;
namespace { class Shots : public game_test::GameFixture {}; }

TEST_F(Shots, Play) {
    if (!std::getenv("B1_SHOTS")) GTEST_SKIP();
    Board b = Board::Parse("3 1 4 2 5 / 2 2 5 1 3 / 4 1 2 3 1* / 5 3 3 4 2 / 1 2 4 5 3");
    ASSERT_NO_FATAL_FAILURE(Boot({.board = b, .render = true}));
    // Hidden, if it is there, so that it does not show in the pictures.
    if (auto* l = eng::GameObject::Find("Loading")) l->SetActive(false);
    Frame();
    _engine->SaveScreenshot("/tmp/b1shots/hint.png");
    RunMs(250);
    _engine->SaveScreenshot("/tmp/b1shots/hint2.png");
    Press(0, 3); MoveTo(1, 3); MoveTo(2, 2); RunMs(100);
    _engine->SaveScreenshot("/tmp/b1shots/drag.png");
    // The theme event is raised while the drag is still held; the frame after it is drawn before
    // the screenshot.
    eng::EventBus::Main().Raise(game::events::U2GTheme::Event); Frame();
    _engine->SaveScreenshot("/tmp/b1shots/drag_light.png");
    eng::EventBus::Main().Raise(game::events::U2GTheme::Event); Frame();
    Release(); RunMs(120);
    _engine->SaveScreenshot("/tmp/b1shots/merge.png");
    RunMs(200);
    _engine->SaveScreenshot("/tmp/b1shots/fall.png");
    WaitIdle();
    _engine->SaveScreenshot("/tmp/b1shots/after.png");
}
