#include "plinth/testsdk/TestAdOverlay.h"

#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "plinth/testsdk/TestSdkUi.h"

namespace PlinthNS::testsdk {

namespace {

using eng::GameObject;

// The image and the label share one size, 560 by 150, so the text is laid out over the whole
// button. A change of one needs the other.
void AddButton(GameObject& parent, const char* name, const char* text, const char* colour, eng::Vec2 anchor,
               std::function<void()> onClick) {
    GameObject& object = GameObject::Create(name, &parent);
    auto& image = object.AddComponent<eng::Image>();
    image.SetSprite(eng::Sprite::Of(eng::Shape::RoundedRect, 40));
    image.SetColor(ui::Html(colour));
    ui::Place(image.Rect(), anchor, {560, 150});
    object.AddComponent<eng::Button>().AddListener(std::move(onClick));
    ui::Label(object, "Label", text, 60, {0.5f, 0.5f}, {560, 150}).SetColor(ui::Html("#FFFFFF"));
}

}  // namespace

TestAdOverlay& TestAdOverlay::Create(std::string_view placement, std::function<void()> onClose,
                                     std::function<void()> onClick) {
    GameObject& root = GameObject::Create(RootName);
    ui::OverlayCanvas(root, ui::OverlayOrder);
    auto& overlay = root.AddComponent<TestAdOverlay>();

    GameObject& backdrop = GameObject::Create("Backdrop", &root);
    auto& shade = backdrop.AddComponent<eng::Image>();
    shade.SetColor(ui::Html("#101418F5"));
    // Anchors in opposite corners with no extra size stretch the shade over the whole root at any
    // resolution.
    shade.Rect().SetAnchorMin({0, 0});
    shade.Rect().SetAnchorMax({1, 1});
    shade.Rect().SetSizeDelta({0, 0});

    ui::Label(root, "Title", "Test advert", 110, {0.5f, 0.78f}, {1000, 160});
    ui::Label(root, "Placement", std::string(placement), 56, {0.5f, 0.70f}, {1000, 90});
    ui::Label(root, "Notice", "Shown by the test mediation SDK; no real advert", 36, {0.5f, 0.64f}, {1000, 70});
    // Starts empty like _statusText, so the comparison in SetStatus is right from the first call.
    overlay._status = &ui::Label(root, "Countdown", "", 64, {0.5f, 0.50f}, {1000, 110});
    AddButton(root, ClickName, "Learn more", "#3B6EA8", {0.5f, 0.36f}, std::move(onClick));
    AddButton(root, CloseName, "Close", "#A83B3B", {0.5f, 0.22f}, std::move(onClose));
    return overlay;
}

void TestAdOverlay::SetStatus(const std::string& text) {
    if (text == _statusText) return;
    _statusText = text;
    // Null if the component was added without Create; the text is then only remembered.
    if (_status) _status->SetText(text);
}

}  // namespace PlinthNS::testsdk
