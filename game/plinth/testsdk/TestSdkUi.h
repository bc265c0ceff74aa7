#pragma once
#include <string>

#include "engine/core/Math.h"

namespace eng {
class Canvas;
class GameObject;
class RectTransform;
class Text;
}  // namespace eng

// The few UI pieces the test SDKs' overlay and banner are made of.
namespace PlinthNS::testsdk::ui {

// Above every screen of the game.
constexpr int OverlayOrder = 32000;

eng::Color Html(const char* text);
// A screen-overlay canvas on a root that survives scene loads.
eng::Canvas& OverlayCanvas(eng::GameObject& root, int order);
// A rectangle of `size` canvas units whose centre sits at `anchor` of the parent.
void Place(eng::RectTransform& rect, eng::Vec2 anchor, eng::Vec2 size);
eng::Text& Label(eng::GameObject& parent, const char* name, std::string text, float size, eng::Vec2 anchor,
                 eng::Vec2 box);

}  // namespace PlinthNS::testsdk::ui
