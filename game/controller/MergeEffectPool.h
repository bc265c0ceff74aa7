#pragma once
#include "controller/EffectPool.h"

namespace game {

// The bursts a merge plays where the merged ball lands.
class MergeEffectPool : public EffectPool {
public:
    MergeEffectPool() : EffectPool("[MergeEffect]") {}
};

}  // namespace game
