#pragma once
#include <functional>

#include "engine/core/Math.h"

namespace game {

// Coins flying from the middle of the screen into the cash button when reward money is collected.
class IRewardAnimationCon {
public:
    using StepCallback = std::function<void(int)>;
    virtual ~IRewardAnimationCon() = default;
    // `num` cents towards `targetWorldPos`; `onStepComplete` (optional) gets each coin's share as
    // the coin arrives.
    virtual void PlayPPAnim(eng::Vec3 targetWorldPos, int num, StepCallback onStepComplete) = 0;
};

}  // namespace game
