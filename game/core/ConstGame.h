#pragma once
#include <climits>

#include "engine/core/Math.h"

namespace game {

// Board geometry, level and reward thresholds and the "nothing here" sentinels shared by the whole
// game.
struct ConstGame {
    static constexpr int Row = 5;
    static constexpr int Column = 5;
    static constexpr int LevelPassCount = 39;
    static constexpr int NonePPStep = 4;
    static constexpr float OutSpace = 0.8f;
    static constexpr float NodeWidth = 1.8f;
    static constexpr float NodeHeight = 1.8f;
    static constexpr float NodeDepth = 10.f;
    static constexpr float HalfNodeWidth = 0.9f;
    static constexpr float HalfNodeHeight = 0.9f;
    static constexpr float NodeR = 0.5f;
    static constexpr int ErrorValue = 0;

    static constexpr eng::Int2 ErrorCrood{INT_MIN, INT_MIN};
    static constexpr eng::Vec2 ErrorPosition{-2147483648.0f, -2147483648.0f};
    static constexpr eng::Int2 UpCrood{0, 1};
    static constexpr eng::Int2 DownCrood{0, -1};
    static constexpr eng::Int2 RightCrood{1, 0};
    static constexpr eng::Int2 LeftCrood{-1, 0};
    static constexpr eng::Int2 RightDownCrood{1, -1};
    static constexpr eng::Int2 LeftDownCrood{-1, -1};
    static constexpr eng::Int2 RightUpCrood{1, 1};
    static constexpr eng::Int2 LeftUpCrood{-1, 1};

    // The largest ball value whose label the suffix table of Utils can still write (2^867 has 87
    // digit groups; 2^868 would need an 87th suffix).
    static constexpr int MaxLabelledValue = 867;
    // Cells of the saved board.
    static constexpr int CellCount = Row * Column;
};

}  // namespace game
