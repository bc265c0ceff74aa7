/*
 * Exercises the layout of UI rectangles: anchors, pivots, offsets and sizes set in canvas units go
 * through the canvas scale and come out as screen pixels. Each test sets the process-wide screen
 * size, builds a canvas with rectangles below it, runs the layout step where it needs one, and
 * compares boxes or positions worked out by hand. Further tests cover the two-way link between
 * transform and anchored position, how often the canvas lays out again, and the scrollbar's
 * handle. The fixture clears the scene and puts the screen size back after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Platform.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

using namespace eng;

namespace {

class RectLayoutTest : public ::testing::Test {
protected:
    // Read while the fixture is constructed, before a test body changes the size, so TearDown can
    // restore what later tests expect.
    Int2 savedScreen = Platform::ScreenSize();
    void TearDown() override {
        SceneManager::Reset();
        Platform::SetScreenSize(savedScreen);
    }

    // Creates a child and sets its rectangle without running the layout, so the caller decides
    // when that happens. The returned reference belongs to the scene object and ends with
    // SceneManager::Reset.
    static RectTransform& Rect(GameObject& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                               Vec2 position, Vec2 size) {
        GameObject& o = GameObject::Create(name, &parent);
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchorMin(anchorMin);
        rt.SetAnchorMax(anchorMax);
        rt.SetPivot(pivot);
        rt.SetAnchoredPosition(position);
        rt.SetSizeDelta(size);
        return rt;
    }
};

// Compares the top-left corner and the extents instead of two corners, so a failure shows whether
// the box moved or changed size.
void ExpectBox(const RectTransform::Box& box, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(box.min.x, x, 0.01f) << what;
    EXPECT_NEAR(box.min.y, y, 0.01f) << what;
    EXPECT_NEAR(box.max.x - box.min.x, w, 0.01f) << what;
    EXPECT_NEAR(box.max.y - box.min.y, h, 0.01f) << what;
}

// Screen rectangles (pixels, top-left origin) of a small layout under the 1080 x 1920 reference,
// matched on width, at two phone sizes; the layout is the same with and without a camera.
TEST_F(RectLayoutTest, AnchorsPivotAndSizeScaleWithTheScreen) {
    struct Screen { Int2 size; float scale; float canvasHeight; };
    // Matched on width, the scale is screen width over 1080 and the canvas height is screen height
    // over scale: 540 / 1080 = 0.5 and 960 / 0.5 = 1920, then 1080 / 1080 = 1 and 2340.
    const Screen screens[] = {{{540, 960}, 0.5f, 1920}, {{1080, 2340}, 1.f, 2340}};
    for (bool withCamera : {false, true}) {
        for (const Screen& s : screens) {
            Platform::SetScreenSize(s.size);
            const std::string what = std::to_string(s.size.x) + "x" + std::to_string(s.size.y) +
                                     (withCamera ? " camera" : " overlay");
            GameObject& root = GameObject::Create("Canvas");
            auto& canvas = root.AddComponent<Canvas>();
            if (withCamera) {
                GameObject& camObject = GameObject::Create("UI Camera");
                // Neither the camera's place nor its orthographic size relates to the canvas, so
                // equal screen boxes show that the canvas fits itself to the camera's view.
                camObject.transform().SetPosition({100, -20, -10});
                auto& cam = camObject.AddComponent<Camera>();
                cam.SetOrthographicSize(7);
                canvas.SetRenderCamera(&cam);
            }
            EXPECT_NEAR(canvas.ScaleFactor(), s.scale, 1e-5f) << what;
            EXPECT_NEAR(canvas.CanvasSize().y, s.canvasHeight, 0.01f) << what;

            auto& topLeft = Rect(root, "TopLeft", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100});
            // Stretched between the side anchors, the bar is the parent's width plus the size
            // delta: 1080 - 100 = 980 units, 50 in from each side. Its bottom is 50 up and its top
            // 200, so at scale 0.5 the top lies at pixel 960 - 100 = 860.
            auto& bottomBar = Rect(root, "Bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {-100, 150});
            // Hangs from the middle of the bar's right edge, so its box depends on the bar's own
            // layout: its right side is 50 + 10 = 60 units from the screen edge and its centre 50
            // + 75 = 125 above the bottom.
            auto& inBar = Rect(bottomBar.gameObject(), "Right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {100, 100});
            auto& centre = Rect(root, "Centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
            UiSystem::Update();

            const float k = s.scale, H = float(s.size.y), W = float(s.size.x);
            ExpectBox(topLeft.ScreenRect(), 20 * k, 30 * k, 200 * k, 100 * k, what + " top-left");
            ExpectBox(bottomBar.ScreenRect(), 50 * k, H - 200 * k, W - 100 * k, 150 * k, what + " bar");
            ExpectBox(inBar.ScreenRect(), W - 60 * k - 100 * k, H - 125 * k - 50 * k, 100 * k, 100 * k, what + " in bar");
            ExpectBox(centre.ScreenRect(), W / 2 - 150 * k, H / 2 - 150 * k, 300 * k, 300 * k, what + " centre");
            EXPECT_NEAR(bottomBar.Size().x, W / k - 100, 0.01f) << what;
            if (withCamera) {
                // World positions of UI elements are points the camera sees where they are drawn.
                Camera& cam = *canvas.RenderCamera();
                const Vec2 p = cam.WorldToScreen(centre.transform().Position());
                EXPECT_NEAR(p.x, W / 2, 0.01f) << what;
                EXPECT_NEAR(p.y, H / 2, 0.01f) << what;
            }
            // The next pass builds its own canvas, so this one must go first; the references above
            // are dead from here on.
            SceneManager::Reset();
        }
    }
}

TEST_F(RectLayoutTest, MatchingHeightNarrowsATallCanvas) {
    Platform::SetScreenSize({1080, 2340});
    GameObject& root = GameObject::Create("Canvas");
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetMatchWidthOrHeight(1);
    // A match of 1 takes the scale from the height alone, 2340 / 1920 = 1.21875, which leaves 1080
    // / 1.21875, about 886 units of width.
    EXPECT_NEAR(canvas.ScaleFactor(), 2340.f / 1920.f, 1e-5f);
    EXPECT_NEAR(canvas.CanvasSize().x, 1080.f * 1920.f / 2340.f, 0.01f);
    EXPECT_NEAR(canvas.CanvasSize().y, 1920.f, 0.01f);
}

TEST_F(RectLayoutTest, ARectangleMadeThisFrameHasItsScreenRectBeforeTheLayoutStep) {
    Platform::SetScreenSize({540, 960});
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<Canvas>();
    auto& a = Rect(root, "A", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200});
    auto& b = Rect(a.gameObject(), "B", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50});
    // No layout step has run here. In canvas units A spans 100 to 300 both ways and B fills its
    // top right corner from 250 to 300; at scale 0.5 that is 125 to 150 pixels, with y counted
    // from the top.
    ExpectBox(b.ScreenRect(), 125, 960 - 150, 25, 25, "unlaid");
}

TEST_F(RectLayoutTest, MovingTheTransformMovesTheAnchoredPositionWithIt) {
    Platform::SetScreenSize({1080, 1920});
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<Canvas>();
    auto& rt = Rect(root, "Coin", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {50, 50});
    UiSystem::Update();
    // A tween of the local position, as the transform shortcuts do.
    Vec3 local = rt.transform().LocalPosition();
    rt.transform().SetLocalPosition({local.x + 5, local.y - 7, local.z});
    EXPECT_EQ(rt.AnchoredPosition(), (Vec2{15, 13}));
    // The layout step must keep the moved position; computing it from the old anchored position
    // would undo the tween.
    UiSystem::Update();
    EXPECT_EQ(rt.AnchoredPosition(), (Vec2{15, 13}));
    EXPECT_NEAR(rt.transform().LocalPosition().x, local.x + 5, 1e-4f);
    // And the other way round: a new anchored position moves the transform at once.
    rt.SetAnchoredPosition({0, 0});
    EXPECT_NEAR(rt.transform().LocalPosition().x, 0, 1e-4f);
    EXPECT_NEAR(rt.transform().LocalPosition().y, 0, 1e-4f);
}

// The layout step lays the rectangles out again exactly when something they follow changed, and
// the places it leaves are the places a full layout gives. The steps run in order on one tree.
TEST_F(RectLayoutTest, RectanglesAreLaidOutAgainExactlyWhenSomethingTheyFollowChanged) {
    Platform::SetScreenSize({540, 960});
    GameObject& root = GameObject::Create("Canvas");
    auto& canvas = root.AddComponent<Canvas>();
    auto& panel = Rect(root, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60});
    auto& badge = Rect(panel.gameObject(), "Badge", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {120, 80});
    auto& fill = Rect(badge.gameObject(), "Fill", {0, 0}, {1, 0.5f}, {0, 0}, {0, 0}, {0, 0});
    auto& row = Rect(panel.gameObject(), "Row", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 100});
    GameObject& plain = GameObject::Create("Plain", &row.gameObject());  // no rectangle of its own
    auto& cell = Rect(plain, "Cell", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, 0}, {40, 40});
    Canvas::LayoutAll();

    auto places = [&root] {
        std::vector<RectTransform*> rects;
        root.GetComponentsInChildren(rects);
        std::vector<Vec3> out;
        for (RectTransform* rt : rects) out.push_back(rt->transform().LocalPosition());
        return out;
    };
    struct Step {
        const char* change;
        std::function<void()> apply;
        // How far Canvas::Layouts() must rise in the one LayoutAll after the change.
        uint64_t layouts;
    };
    // Scale and rotation do not feed the layout and cost nothing. The order matters: fill moves
    // under row first, so deactivating row also covers fill, and a size set in there still counts
    // as a change.
    const Step steps[] = {
        {"nothing", [] {}, 0},
        {"the same size again", [&] { panel.SetSizeDelta({-40, -60}); }, 0},
        {"a punched scale", [&] { badge.transform().SetLocalScale({1.1f, 1.1f, 1}); }, 0},
        {"a turn", [&] { badge.transform().SetLocalEulerAngles({0, 0, 15}); }, 0},
        {"a size", [&] { panel.SetSizeDelta({-80, -20}); }, 1},
        {"an anchor's minimum", [&] { badge.SetAnchorMin({0.5f, 1}); }, 1},
        {"an anchor's maximum", [&] { fill.SetAnchorMax({1, 1}); }, 1},
        {"a pivot", [&] { panel.SetPivot({0, 1}); }, 1},
        {"an anchored position", [&] { row.SetAnchoredPosition({0, -200}); }, 1},
        {"a moved transform", [&] { badge.transform().SetLocalPosition({12, 34, 0}); }, 1},
        {"a parent", [&] { fill.gameObject().SetParent(&row.gameObject()); }, 1},
        {"a deactivated subtree", [&] { row.gameObject().SetActive(false); }, 1},
        {"a size inside it", [&] { fill.SetSizeDelta({10, 10}); }, 1},
        {"its activation", [&] { row.gameObject().SetActive(true); }, 1},
        {"under an object without a rectangle", [&] { cell.SetPivot({0, 0}); }, 1},
        {"the screen's size", [] { Platform::SetScreenSize({1080, 2340}); }, 1},
        {"the canvas's match", [&] { canvas.SetMatchWidthOrHeight(1); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        const uint64_t before = canvas.Layouts();
        step.apply();
        Canvas::LayoutAll();
        EXPECT_EQ(canvas.Layouts() - before, step.layouts);
        const std::vector<Vec3> laidOut = places();
        Canvas::LayoutAll();
        EXPECT_EQ(canvas.Layouts() - before, step.layouts) << "settled";
        // A change of structure anywhere lays everything out in full.
        GameObject::Destroy(GameObject::Create("Elsewhere"));
        Canvas::LayoutAll();
        EXPECT_EQ(canvas.Layouts() - before, step.layouts + 1);
        EXPECT_EQ(places(), laidOut);
    }
}

TEST_F(RectLayoutTest, ScrollbarFillsItsHandleToTheClampedSize) {
    Platform::SetScreenSize({1080, 1920});
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<Canvas>();
    auto& barRect = Rect(root, "LevelBar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 40});
    auto& handle = Rect(barRect.gameObject(), "Handle", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& bar = barRect.gameObject().AddComponent<Scrollbar>();
    EXPECT_EQ(bar.Handle(), &handle);
    struct Case { float size; float width; };
    // Sizes are clamped to 0..1 before they scale the 800 unit bar: 20 / 39 gives about 410, 2
    // gives the full 800, and -1 and NaN give 0.
    const Case cases[] = {{20.f / 39.f, 800.f * 20.f / 39.f}, {0, 0}, {1, 800}, {2, 800}, {-1, 0}, {NAN, 0}};
    for (const Case& c : cases) {
        bar.SetSize(c.size);
        UiSystem::Update();
        EXPECT_NEAR(handle.Size().x, c.width, 0.01f) << c.size;
        // The bar is centred, so its left edge is at (1080 - 800) / 2 = 140 at scale 1.
        EXPECT_NEAR(handle.ScreenRect().min.x, 140, 0.01f) << c.size;  // filled from the left
    }
}

}  // namespace
