#pragma once
#include <cstdint>

namespace game {

// The largest progress the game can live with: an imported save is held to these, and play stops
// at them instead of wrapping. Each is far beyond what play reaches (a level takes 40 merged
// balls), and small enough that the level bar, the multiplier label and the sums over them keep
// well inside 32 bits.
struct ProgressLimits {
    static constexpr int32_t MaxLevel = 1'000'000;
    static constexpr int32_t MaxMultiple = 1'000'000;
    // Prop uses, prop counts and the moves without a reward ball.
    static constexpr int32_t MaxCount = 1'000'000;
};

// `value` + 1, but never past `max`.
constexpr int32_t SaturatingIncrement(int32_t value, int32_t max) { return value < max ? value + 1 : max; }

}  // namespace game
