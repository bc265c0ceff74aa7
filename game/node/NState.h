#pragma once
#include <cstdint>

namespace game {

// Busy flags of a ball, one per sort of animation, so that two animations of the same sort never
// run on one ball at once.
enum class NState : int32_t {
    None = 0,
    Select = 1,
    Merge = 2,
    Fall = 4,
    Double = 8,  // also the reset turn
    Shuffle = 16,
    Filter = 32,
    Hit = 64,  // the hint pulse; stays set until the pulse is stopped
};

constexpr NState operator|(NState a, NState b) { return NState(int32_t(a) | int32_t(b)); }
constexpr NState operator&(NState a, NState b) { return NState(int32_t(a) & int32_t(b)); }
constexpr NState operator~(NState a) { return NState(~int32_t(a)); }

}  // namespace game
