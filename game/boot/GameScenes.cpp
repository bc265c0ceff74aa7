#include "boot/GameScenes.h"

#include "boot/Boot.h"
#include "boot/GameManager.h"
#include "controller/ThemeController.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "plinth/Plinth.h"
#include "zav/ZavSdk.h"

namespace game {

namespace {

using eng::GameObject;

constexpr uint32_t kUiMask = 1u << GameObject::UiLayer;

void Stretch(eng::RectTransform& rect) {
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
}

// The curtain over the game scene until the board and the game screen are ready; the loading
// screen's controller fades it out. It only covers: presses go through it to whatever is below.
void BuildLoadingCurtain(eng::Camera& uiCamera) {
    GameObject& loading = GameObject::Create("Loading");
    loading.SetLayer(GameObject::UiLayer);
    auto& canvas = loading.AddComponent<eng::Canvas>();
    canvas.SetRenderCamera(&uiCamera);
    canvas.SetSortingLayer("OverUI");
    canvas.SetSortingOrder(1000);
    loading.AddComponent<eng::CanvasGroup>().SetBlocksRaycasts(false);

    GameObject& cover = GameObject::Create("Cover", &loading);
    auto& image = cover.AddComponent<eng::Image>();
    image.SetColor(*eng::Color::FromHtml(ThemeController::DarkNegative));
    image.SetRaycastTarget(false);
    Stretch(image.Rect());

    GameObject& title = GameObject::Create("Title", &loading);
    auto& text = title.AddComponent<eng::Text>();
    text.SetText("Linkfall");
    text.SetFontSize(120);
    text.SetAlignment(eng::TextAnchor::MiddleCenter);
    text.SetColor(*eng::Color::FromHtml(ThemeController::DarkPositive));
    text.SetRaycastTarget(false);
    Stretch(text.Rect());
}

void BuildGameScene() {
    GameObject& main = GameObject::Create("Main Camera");
    auto& board = main.AddComponent<eng::Camera>();
    board.SetMain(true);
    board.SetCullingMask(~kUiMask);
    board.SetBackground(*eng::Color::FromHtml(ThemeController::DarkNegative));
    // The audio service places its sources under the listener it finds on the main camera.
    main.AddComponent<eng::AudioListener>();

    GameObject& ui = GameObject::Create("UI Camera");
    auto& screens = ui.AddComponent<eng::Camera>();
    screens.SetDepth(1);
    screens.SetClearFlags(eng::Camera::Clear::Nothing);
    screens.SetCullingMask(kUiMask);

    BuildLoadingCurtain(screens);
    // The ads kit starts on its first frame, after the ads bridge has hooked into it; it then
    // outlives the scene, and a copy made by a later load removes itself.
    GameObject::Create("Plinth").AddComponent<PlinthNS::Plinth>();
    // Before GameManager, so that the reward bridge finds the center when it is built.
    GameObject::Create("ZavSdk").AddComponent<ZavNS::ZavSdk>();
    // Last, so that everything it looks up in the scene already exists when it starts.
    GameObject::Create("GameManager").AddComponent<GameManager>();
}

}  // namespace

void RegisterScenes() {
    eng::SceneManager::Register(0, "Boot", [] { GameObject::Create("Boot").AddComponent<Boot>(); });
    eng::SceneManager::Register(1, "Game", BuildGameScene);
}

}  // namespace game
