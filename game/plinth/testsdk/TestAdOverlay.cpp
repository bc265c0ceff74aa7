#include "plinth/testsdk/TestAdOverlay.h"

#include <utility>

#include "engine/core/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace PlinthNS::testsdk {

namespace {

using eng::GameObject;

constexpr int kOverlayOrder = 32000;

eng::Color Html(const char* text) { return eng::Color::FromHtml(text).value_or(eng::Color{}); }

eng::Canvas& OverlayCanvas(GameObject& root, int order) {
    root.SetLayer(GameObject::UiLayer);
    auto& canvas = root.AddComponent<eng::Canvas>();
    canvas.SetSortingLayer("OverUI");
    canvas.SetSortingOrder(order);
    root.DontDestroyOnLoad();
    return canvas;
}

// A rectangle of `size` canvas units whose centre sits at `anchor` of the parent.
void Place(eng::RectTransform& rect, eng::Vec2 anchor, eng::Vec2 size) {
    rect.SetAnchorMin(anchor);
    rect.SetAnchorMax(anchor);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition({0, 0});
}

eng::Text& Label(GameObject& parent, const char* name, std::string text, float size, eng::Vec2 anchor,
                 eng::Vec2 box) {
    GameObject& object = GameObject::Create(name, &parent);
    auto& label = object.AddComponent<eng::Text>();
    label.SetText(std::move(text));
    label.SetFontSize(size);
    label.SetColor(Html("#F2F2F2"));
    label.SetRaycastTarget(false);
    Place(label.Rect(), anchor, box);
    return label;
}

void AddButton(GameObject& parent, const char* name, const char* text, const char* colour, eng::Vec2 anchor,
               std::function<void()> onClick) {
    GameObject& object = GameObject::Create(name, &parent);
    auto& image = object.AddComponent<eng::Image>();
    image.SetSprite(eng::Sprite::Of(eng::Shape::RoundedRect, 40));
    image.SetColor(Html(colour));
    Place(image.Rect(), anchor, {560, 150});
    object.AddComponent<eng::Button>().AddListener(std::move(onClick));
    eng::Text& label = Label(object, "Label", text, 60, {0.5f, 0.5f}, {560, 150});
    label.SetColor(Html("#FFFFFF"));
}

}  // namespace

TestAdOverlay& TestAdOverlay::Create(std::string_view placement, std::function<void()> onClose,
                                     std::function<void()> onClick) {
    GameObject& root = GameObject::Create(RootName);
    OverlayCanvas(root, kOverlayOrder);
    auto& overlay = root.AddComponent<TestAdOverlay>();

    GameObject& backdrop = GameObject::Create("Backdrop", &root);
    auto& shade = backdrop.AddComponent<eng::Image>();
    shade.SetColor(Html("#101418F5"));
    shade.Rect().SetAnchorMin({0, 0});
    shade.Rect().SetAnchorMax({1, 1});
    shade.Rect().SetSizeDelta({0, 0});

    Label(root, "Title", "Test advert", 110, {0.5f, 0.78f}, {1000, 160});
    Label(root, "Placement", std::string(placement), 56, {0.5f, 0.70f}, {1000, 90});
    Label(root, "Notice", "Shown by the test mediation SDK; no real advert", 36, {0.5f, 0.64f}, {1000, 70});
    overlay._status = &Label(root, "Countdown", "", 64, {0.5f, 0.50f}, {1000, 110});
    AddButton(root, ClickName, "Learn more", "#3B6EA8", {0.5f, 0.36f}, std::move(onClick));
    AddButton(root, CloseName, "Close", "#A83B3B", {0.5f, 0.22f}, std::move(onClose));
    return overlay;
}

void TestAdOverlay::SetStatus(const std::string& text) {
    if (text == _statusText) return;
    _statusText = text;
    if (_status) _status->SetText(text);
}

TestBannerStrip& TestBannerStrip::Create(std::string_view placement, int width, int height,
                                         std::function<void()> onClick) {
    GameObject& root = GameObject::Create(RootName);
    auto& canvas = OverlayCanvas(root, kOverlayOrder - 1);
    // One canvas unit per pixel: the banner's size is asked in pixels.
    eng::Int2 screen = eng::Platform::ScreenSize();
    canvas.SetReferenceResolution({float(screen.x > 0 ? screen.x : 1), float(screen.y > 0 ? screen.y : 1)});
    auto& strip = root.AddComponent<TestBannerStrip>();
    strip._width = width;
    strip._height = height;

    GameObject& body = GameObject::Create("Strip", &root);
    auto& image = body.AddComponent<eng::Image>();
    image.SetColor(Html("#2E3440"));
    body.AddComponent<eng::Button>().AddListener(std::move(onClick));
    Label(body, "Label", "Test banner · " + std::string(placement), float(height) * 0.35f, {0.5f, 0.5f},
          {float(width), float(height)});
    strip.Place(false);
    return strip;
}

void TestBannerStrip::Place(bool top) {
    _top = top;
    GameObject* body = gameObject().FindChild("Strip");
    if (!body) return;
    auto* rect = body->GetComponent<eng::RectTransform>();
    float y = top ? 1.f : 0.f;
    rect->SetAnchorMin({0.5f, y});
    rect->SetAnchorMax({0.5f, y});
    rect->SetPivot({0.5f, y});
    rect->SetSizeDelta({float(_width), float(_height)});
    rect->SetAnchoredPosition({0, 0});
}

}  // namespace PlinthNS::testsdk
