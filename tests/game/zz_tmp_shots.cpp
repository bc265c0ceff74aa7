#include <gtest/gtest.h>
#include <cstdlib>
#include "GameFixture.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/scene/GameObject.h"

using game_test::Board;
namespace { class Shots : public game_test::GameFixture {}; }

TEST_F(Shots, Fresh) {
    if (!std::getenv("B1_SHOTS")) GTEST_SKIP();
    Board b = Board::Parse("1 2 3 4 5 / 9 10 11 12 13 / 14 15 16 17 18 / 19 20 21 22 23 / 5 6* 7 8 3");
    ASSERT_NO_FATAL_FAILURE(Boot({.board = b, .render = true}));
    if (auto* l = eng::GameObject::Find("Loading")) l->SetActive(false);
    RunMs(300);
    _engine->SaveScreenshot("/tmp/b1shots/fresh_dark.png");
    eng::EventBus::Main().Raise(game::events::U2GTheme::Event);
    Frame();
    _engine->SaveScreenshot("/tmp/b1shots/fresh_light.png");
    eng::EventBus::Main().Raise(game::events::U2GTheme::Event);
    Frame();
    // a chain being dragged
    Press(0, 4); MoveTo(1, 4);
    _engine->SaveScreenshot("/tmp/b1shots/drag.png");
}
