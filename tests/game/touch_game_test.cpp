/*
 * Drives the booted game with a pointer and checks what becomes of the chain of balls. Each test
 * starts from a fixed board, waits until it is idle, presses and drags, then looks at the selected
 * nodes, the lines in the dump and the values left on the board. A touch takes effect a frame
 * after it is sampled, so a test runs a frame before it looks.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "controller/ICamera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "node/Node.h"

using game_test::Board;

namespace {

class TouchGameTest : public game_test::GameFixture {
protected:
    // A pop-up over the whole board whose background takes presses, as the screens' do.
    eng::GameObject& ShowPopup() {
        // Needs a booted game, because the canvas borrows its UI camera. The caller gets a
        // reference and takes the pop-up down with Destroy.
        eng::GameObject& popup = eng::GameObject::Create("TestPopup");
        popup.SetLayer(eng::GameObject::UiLayer);
        auto& canvas = popup.AddComponent<eng::Canvas>();
        canvas.SetRenderCamera(Get<game::ICamera>().GetUICamera());
        canvas.SetSortingLayer("UI");
        eng::GameObject& bkg = eng::GameObject::Create("Background", &popup);
        auto& image = bkg.AddComponent<eng::Image>();
        image.SetColor({0, 0, 0, 0.5f});
        image.SetRaycastTarget(true);
        // Anchors from 0 to 1 with no extra size stretch the image over its whole parent.
        image.Rect().SetAnchorMin({0, 0});
        image.Rect().SetAnchorMax({1, 1});
        image.Rect().SetSizeDelta({0, 0});
        Frame();  // laid out
        return popup;
    }
};

// The rows run from top to bottom, so the three 3s in the last one are the cells (0, 0) to (2, 0).
constexpr const char* Threes = "1 2 1 2 1 / 3 4 3 4 3 / 1 2 1 2 1 / 3 4 3 4 3 / 3 3 3 2 1";

}  // namespace

TEST_F(TouchGameTest, APressOnAPopupStartsNoChainEvenWhenDraggedOverBalls) {
    ASSERT_NO_FATAL_FAILURE(Boot({.board = Board::Parse(Threes)}));
    ASSERT_TRUE(WaitIdle());
    eng::GameObject& popup = ShowPopup();
    Press(0, 0);
    MoveTo(1, 0);
    MoveTo(2, 0);
    Frame();  // touch commands are handled in the frame after they are sampled
    EXPECT_EQ(NodeAt(0, 0)->State() & game::NState::Select, game::NState::None);
    EXPECT_EQ(Dump()["lines"], 0);
    Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Values(), Board::Parse(Threes).values);

    // Once the pop-up is gone the same drag merges.
    eng::GameObject::Destroy(popup);
    // The merged ball lands where the drag ends: three 3s become a 4 at (2, 0), and in the next
    // test two of them become a 4 at (1, 0).
    Drag({{0, 0}, {1, 0}, {2, 0}});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Value(2, 0), 4);
}

TEST_F(TouchGameTest, ADragOverTheBoardLinksAndReleasingMerges) {
    ASSERT_NO_FATAL_FAILURE(Boot({.board = Board::Parse(Threes)}));
    ASSERT_TRUE(WaitIdle());
    Press(0, 0);
    MoveTo(1, 0);
    Frame();
    EXPECT_EQ(Dump()["lines"], 1);
    EXPECT_NE(NodeAt(1, 0)->State() & game::NState::Select, game::NState::None);
    Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Value(1, 0), 4);
    EXPECT_EQ(Dump()["lines"], 0);
    for (int v : Values()) EXPECT_GT(v, 0);  // refilled
}
