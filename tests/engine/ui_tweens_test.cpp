/*
 * Runs the tween shortcuts on real UI components, steps the test kernel's frames and reads back
 * the values the tweens leave. The fixture supplies a canvas, and the UI objects under test hang
 * below it with a RectTransform. Tweens and scene are global state, so both are emptied after a
 * test.
 */
#include <gtest/gtest.h>

#include "kernel_loop.h"
#include "engine/core/Platform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiTweens.h"

using namespace eng;

namespace {

class UiTweensTest : public ::testing::Test {
protected:
    kernel::Fixture kernel;
    GameObject* canvas = nullptr;
    void SetUp() override {
        canvas = &GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override {
        // Tweens go first, while the components they write to still exist; the reset then takes
        // down the scene, canvas included.
        Tweens::Clear();
        SceneManager::Reset();
    }
    GameObject& Child(const char* name) {
        GameObject& o = GameObject::Create(name, canvas);
        o.AddComponent<RectTransform>();
        return o;
    }
};

TEST_F(UiTweensTest, EachShortcutEndsExactlyOnItsTarget) {
    GameObject& coin = Child("Coin");
    auto& rect = *coin.GetComponent<RectTransform>();
    auto& group = coin.AddComponent<CanvasGroup>();
    auto& image = coin.AddComponent<Image>();
    GameObject& barObject = Child("Bar");
    GameObject& handle = Child("Handle");
    handle.SetParent(&barObject);
    auto& bar = barObject.AddComponent<Scrollbar>();
    bar.SetSize(0);
    auto& sprite = GameObject::Create("Sprite").AddComponent<SpriteRenderer>();

    Tweens::DoAnchorPos(rect, {300, -120}, 0.5f);
    Tweens::DoFade(group, 0.25f, 0.3f);
    Tweens::DoColor(image, Color{1, 0, 0, 1}, 0.2f);
    // Runs beside the colour tween on the same image and outlasts it by 0.2 s, so it may write
    // alpha alone: writing a whole colour would undo the red.
    Tweens::DoFade(image, 0, 0.4f);
    Tweens::DoScrollSize(bar, 20.f / 39.f, 0.3f);
    Tweens::DoColor(sprite, Color::RGBA8(0x4B, 0x4B, 0x4B), 0.1f);
    // 40 frames of 0.017 s make 0.68 s, against 0.5 s for the anchor tween.
    kernel::Frames(40, 0.017);  // well past the longest
    EXPECT_EQ(rect.AnchoredPosition(), (Vec2{300, -120}));
    EXPECT_EQ(group.Alpha(), 0.25f);
    EXPECT_EQ(image.Color(), (Color{1, 0, 0, 0}));  // the fade kept the colour the colour tween set
    EXPECT_EQ(bar.Size(), 20.f / 39.f);
    // The tweened size must also reach the handle's anchor, not just the bar's own field.
    EXPECT_NEAR(handle.GetComponent<RectTransform>()->AnchorMax().x, 20.f / 39.f, 1e-6f);
    EXPECT_EQ(sprite.Color(), Color::RGBA8(0x4B, 0x4B, 0x4B));
}

TEST_F(UiTweensTest, ATweenDiesWithItsObject) {
    GameObject& coin = Child("Coin");
    auto& group = coin.AddComponent<CanvasGroup>();
    Tween t = Tweens::DoFade(group, 0, 1);
    kernel::Frame();
    GameObject::Destroy(coin);
    SceneManager::EndFrame();  // the memory is gone: a live tween would write into it
    kernel::Frames(5);
    EXPECT_FALSE(t.Active());
}

}  // namespace
