#pragma once

namespace eng {

// Easing curves by their usual names. Every curve maps 0 to exactly 0 and 1 to exactly 1; inputs
// outside [0, 1] are clamped.
enum class Ease { Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCirc, OutBounce };

// The project-wide ease of tweens that set none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float EaseValue(Ease ease, float t);

}  // namespace eng
