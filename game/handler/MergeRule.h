#pragma once
#include <algorithm>

#include "core/ConstGame.h"

namespace game {

// The value a chain of `len` balls ending in a ball of value `v` merges into: one step more for 2
// or 3 balls, two for 4 to 7, three for 8 and more. Never past the largest value a ball can show.
constexpr int MergedValue(int v, int len) {
    int k = len >= 8 ? 3 : (len >= 4 ? 2 : 1);
    return std::min(v + k, ConstGame::MaxLabelledValue);
}

}  // namespace game
