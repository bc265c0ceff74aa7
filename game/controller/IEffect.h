#pragma once
#include "engine/core/Math.h"
#include "engine/task/Task.h"

namespace game {

// The board's particle effects, played from preloaded pools.
class IEffect {
public:
    virtual ~IEffect() = default;
    virtual eng::Task<> PreLoad() = 0;
    // Three fireworks over the level bar; started, not awaited.
    virtual void PlayLevelUpEffect() = 0;
    // A burst at a world position; completes when the burst is back in its pool.
    virtual eng::Task<> PlayMergeEffect(eng::Vec3 pos, eng::Color color) = 0;
};

}  // namespace game
