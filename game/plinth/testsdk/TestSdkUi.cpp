/*
 * Builds the canvas and the text labels for the test adverts, and places rectangles by one anchor
 * point and a size.
 */
#include "plinth/testsdk/TestSdkUi.h"

#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace PlinthNS::testsdk::ui {

// Text that does not parse gives a default-constructed colour instead of an error.
eng::Color Html(const char* text) { return eng::Color::FromHtml(text).value_or(eng::Color{}); }

eng::Canvas& OverlayCanvas(eng::GameObject& root, int order) {
    root.SetLayer(eng::GameObject::UiLayer);
    auto& canvas = root.AddComponent<eng::Canvas>();
    canvas.SetSortingLayer("OverUI");
    canvas.SetSortingOrder(order);
    root.DontDestroyOnLoad();
    return canvas;
}

void Place(eng::RectTransform& rect, eng::Vec2 anchor, eng::Vec2 size) {
    // With both anchors on one point the parent's size adds nothing, so the size delta is the full
    // size.
    rect.SetAnchorMin(anchor);
    rect.SetAnchorMax(anchor);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition({0, 0});
}

eng::Text& Label(eng::GameObject& parent, const char* name, std::string text, float size, eng::Vec2 anchor,
                 eng::Vec2 box) {
    eng::GameObject& object = eng::GameObject::Create(name, &parent);
    auto& label = object.AddComponent<eng::Text>();
    label.SetText(std::move(text));
    label.SetFontSize(size);
    label.SetColor(Html("#F2F2F2"));
    // Taps go through the text to whatever lies under it.
    label.SetRaycastTarget(false);
    Place(label.Rect(), anchor, box);
    return label;
}

}  // namespace PlinthNS::testsdk::ui
