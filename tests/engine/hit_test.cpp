#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace eng;

namespace {

// A 1080 x 1920 screen, so canvas units are pixels; y grows upwards in the canvas and downwards
// on the screen, so a rectangle at canvas (x, y) from the bottom left is at screen (x, 1920 - y).
class HitTest : public ::testing::Test {
protected:
    Int2 savedScreen = Platform::ScreenSize();
    std::vector<std::string> clicks;

    void SetUp() override {
        Platform::SetScreenSize({1080, 1920});
        Input::Reset();
        EventSystem::Reset();
    }
    void TearDown() override {
        EventSystem::Reset();
        Input::Reset();
        SceneManager::Reset();
        Platform::SetScreenSize(savedScreen);
    }

    Canvas& MakeCanvas(const char* name, int order = 0) {
        auto& c = GameObject::Create(name).AddComponent<Canvas>();
        c.SetSortingOrder(order);
        return c;
    }
    // A rectangle with its bottom-left corner at (x, y) in canvas units.
    static GameObject& Panel(GameObject& parent, const char* name, float x, float y, float w, float h) {
        GameObject& o = GameObject::Create(name, &parent);
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition({x, y});
        rt.SetSizeDelta({w, h});
        o.AddComponent<Image>();
        return o;
    }
    Button& MakeButton(GameObject& parent, const char* name, float x, float y, float w = 200, float h = 200) {
        GameObject& o = Panel(parent, name, x, y, w, h);
        auto& b = o.AddComponent<Button>();
        b.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // One frame of the main loop's input and UI steps.
    static void Frame() {
        Input::BeginFrame({});
        EventSystem::Process();
        UiSystem::Update();
    }
    static void Tap(float x, float y) {
        Input::InjectDown(x, 1920 - y);
        Frame();
        Input::InjectUp();
        Frame();
    }
};

TEST_F(HitTest, TheTopmostElementTakesThePress) {
    Canvas& low = MakeCanvas("Low", 0);
    Canvas& high = MakeCanvas("High", 5);
    // Siblings: the later one is drawn on top.
    MakeButton(low.gameObject(), "Under", 100, 100);
    MakeButton(low.gameObject(), "Over", 150, 150);
    // A canvas of higher sorting order is above one that comes later in the scene.
    MakeButton(high.gameObject(), "HighCanvas", 1000, 1000, 60, 60);
    Canvas& later = MakeCanvas("Later", 1);
    MakeButton(later.gameObject(), "LaterCanvas", 980, 980, 100, 100);
    // The "OverUI" layer is above "UI" whatever the orders.
    Canvas& ui = MakeCanvas("Screens", 10000);
    ui.SetSortingLayer("UI");
    MakeButton(ui.gameObject(), "Screen", 500, 500, 100, 100);
    Canvas& overUi = MakeCanvas("Coins", -10000);
    overUi.SetSortingLayer("OverUI");
    MakeButton(overUi.gameObject(), "Coin", 550, 550, 100, 100);
    UiSystem::Update();

    Tap(200, 200);   // both overlap here
    Tap(120, 120);   // only the lower sibling
    Tap(1030, 1030); // both canvases overlap here
    Tap(990, 990);   // only the later canvas
    Tap(575, 575);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under", "HighCanvas", "LaterCanvas", "Coin"}));
}

TEST_F(HitTest, OverlayCanvasesAreAboveCameraCanvasesAndHigherCamerasAboveLower) {
    auto& camA = GameObject::Create("A").AddComponent<Camera>();
    auto& camB = GameObject::Create("B").AddComponent<Camera>();
    camB.SetDepth(2);
    Canvas& onB = MakeCanvas("OnB", -100);
    onB.SetRenderCamera(&camB);
    Canvas& onA = MakeCanvas("OnA", 100);
    onA.SetRenderCamera(&camA);
    MakeButton(onA.gameObject(), "A", 0, 0, 500, 500);
    MakeButton(onB.gameObject(), "B", 0, 0, 400, 400);
    Canvas& overlay = MakeCanvas("Overlay", -1000);
    MakeButton(overlay.gameObject(), "Overlay", 0, 0, 300, 300);
    UiSystem::Update();
    Tap(250, 250);
    Tap(350, 350);
    Tap(450, 450);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Overlay", "B", "A"}));
}

TEST_F(HitTest, BlockingElementsTakePressesAndNonBlockingGroupsLetThemThrough) {
    Canvas& c = MakeCanvas("C");
    MakeButton(c.gameObject(), "Below", 0, 0, 1080, 1920);
    GameObject& blocker = Panel(c.gameObject(), "Blocker", 0, 0, 500, 500);  // a plain image
    GameObject& ghost = Panel(c.gameObject(), "Ghost", 600, 0, 400, 400);
    ghost.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    GameObject& label = Panel(c.gameObject(), "Label", 0, 600, 400, 400);
    label.GetComponent<Image>()->SetRaycastTarget(false);
    UiSystem::Update();

    Input::InjectDown(100, 1920 - 100);
    Frame();
    EXPECT_TRUE(Input::PressTakenByUI());
    Input::InjectUp();
    Frame();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(EventSystem::Raycast({100, 1920 - 100}), blocker.GetComponent<Image>());

    Tap(700, 100);  // through the group that does not block
    Tap(100, 700);  // through the graphic that is no raycast target
    EXPECT_EQ(clicks, (std::vector<std::string>{"Below", "Below"}));
    (void)label;
}

TEST_F(HitTest, PressesOffTheUiAreNotTaken) {
    Canvas& c = MakeCanvas("C");
    MakeButton(c.gameObject(), "B", 0, 0);
    UiSystem::Update();
    Input::InjectDown(900, 100);
    Frame();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_FALSE(Input::PressTakenByUI());
}

TEST_F(HitTest, AButtonThatCannotBeClickedStillTakesThePress) {
    Canvas& c = MakeCanvas("C");
    MakeButton(c.gameObject(), "Below", 0, 0, 1080, 1920);
    Button& off = MakeButton(c.gameObject(), "NotInteractable", 0, 0);
    off.SetInteractable(false);
    Button& locked = MakeButton(c.gameObject(), "Disabled", 300, 0);
    locked.SetEnabled(false);
    GameObject& group = Panel(c.gameObject(), "Group", 600, 0, 300, 300);
    group.AddComponent<CanvasGroup>().SetInteractable(false);
    Button& inGroup = MakeButton(group, "InGroup", 0, 0);
    UiSystem::Update();

    Tap(100, 100);
    Tap(400, 100);
    Tap(700, 100);
    // Each press stops at the button's own image; nothing reaches the button below.
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(Input::PressTakenByUI());
    EXPECT_FALSE(off.Click());
    EXPECT_FALSE(locked.Click());
    EXPECT_FALSE(inGroup.Click());
    // They show it: the disabled tint, not the normal one.
    EXPECT_EQ(off.TargetGraphic()->Tint(), off.DisabledColor());
    EXPECT_EQ(inGroup.TargetGraphic()->Tint(), inGroup.DisabledColor());
    locked.SetEnabled(true);
    Tap(400, 100);
    EXPECT_EQ(clicks.back(), "Disabled");
}

// Whether a button can be clicked follows every change of the groups above it, each asked right
// after the change. The steps run in order on one tree.
TEST_F(HitTest, AButtonFollowsEveryChangeOfTheGroupsAboveIt) {
    Canvas& c = MakeCanvas("C");
    GameObject& panel = Panel(c.gameObject(), "Panel", 0, 0, 500, 500);
    auto& group = panel.AddComponent<CanvasGroup>();
    Button& button = MakeButton(panel, "Button", 0, 0);
    button.SetFadeDuration(0);  // the tint shows the state at once
    GameObject& locked = Panel(c.gameObject(), "Locked", 600, 0, 300, 300);
    locked.AddComponent<CanvasGroup>().SetInteractable(false);
    struct Step {
        const char* change;
        std::function<void()> apply;
        bool interactable;
    };
    const Step steps[] = {
        {"nothing", [] {}, true},
        {"the group made not interactable", [&] { group.SetInteractable(false); }, false},
        {"the group disabled", [&] { group.SetEnabled(false); }, true},
        {"the group enabled", [&] { group.SetEnabled(true); }, false},
        {"the group made interactable", [&] { group.SetInteractable(true); }, true},
        {"moved under a locked group", [&] { button.gameObject().SetParent(&locked); }, false},
        {"moved back", [&] { button.gameObject().SetParent(&panel); }, true},
        {"a locked group added above", [&] { c.gameObject().AddComponent<CanvasGroup>().SetInteractable(false); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        EXPECT_EQ(button.IsInteractable(), step.interactable);
        UiSystem::Update();
        EXPECT_EQ(button.TargetGraphic()->Tint(), step.interactable ? button.NormalColor() : button.DisabledColor());
    }
}

TEST_F(HitTest, AClickNeedsTheReleaseOverTheElementThatWasPressed) {
    Canvas& c = MakeCanvas("C");
    MakeButton(c.gameObject(), "A", 0, 0);
    MakeButton(c.gameObject(), "B", 400, 0);
    UiSystem::Update();

    Input::InjectDown(100, 1920 - 100);  // press A, release over B
    Frame();
    Input::InjectMove(500, 1920 - 100);
    Frame();
    Input::InjectUp();
    Frame();
    EXPECT_TRUE(clicks.empty());

    Input::InjectDown(100, 1920 - 100);  // press A, wander off and come back
    Frame();
    Input::InjectMove(900, 1920 - 900);
    Frame();
    Input::InjectMove(150, 1920 - 150);
    Frame();
    Input::InjectUp();
    Frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});

    Input::InjectDown(500, 1920 - 100);  // press and release within one frame
    Input::InjectUp();
    Frame();
    EXPECT_TRUE(Input::PointerDown() && Input::PointerHeld() && Input::PointerUp());
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
}

TEST_F(HitTest, AButtonDestroyedWhilePressedClicksNothing) {
    Canvas& c = MakeCanvas("C");
    Button& b = MakeButton(c.gameObject(), "Gone", 0, 0);
    UiSystem::Update();
    Input::InjectDown(100, 1920 - 100);
    Frame();
    GameObject::Destroy(b.gameObject());
    Input::InjectUp();
    Frame();
    SceneManager::EndFrame();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(HitTest, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    Canvas& c = MakeCanvas("C");
    Button& b = MakeButton(c.gameObject(), "B", 0, 0);
    b.RemoveAllListeners();
    b.AddListener([] { throw std::runtime_error("boom"); });
    b.AddListener([this] { clicks.push_back("second"); });
    log::Capture capture;
    EXPECT_TRUE(b.Click());
    EXPECT_TRUE(capture.Contains("boom"));
    EXPECT_EQ(clicks, std::vector<std::string>{"second"});
}

}  // namespace
