#pragma once
#include "engine/tween/Tween.h"

namespace eng {

class CanvasGroup;
class Graphic;
class RectTransform;
class Scrollbar;
class SpriteRenderer;

// Tween shortcuts for UI and sprites; each tween is guarded by the component it animates.
namespace Tweens {

Tween DoAnchorPos(RectTransform& rect, Vec2 to, float seconds);
Tween DoFade(CanvasGroup& group, float to, float seconds);
// Images and texts.
Tween DoColor(Graphic& graphic, Color to, float seconds);
Tween DoFade(Graphic& graphic, float to, float seconds);
Tween DoColor(SpriteRenderer& sprite, Color to, float seconds);
Tween DoScrollSize(Scrollbar& bar, float to, float seconds);

}  // namespace Tweens

}  // namespace eng
