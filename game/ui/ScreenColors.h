#pragma once
#include "engine/core/Math.h"
#include "engine/ui/Image.h"

namespace game {

// The overlay screens dim the game behind them with the theme's background colour.
inline constexpr float BackgroundAlpha = 0.76f;

inline void SetBackground(eng::Image* background, const eng::Color& color) {
    if (background) background->SetColor({color.r, color.g, color.b, BackgroundAlpha});
}

}  // namespace game
