#pragma once
#include "controller/EffectPool.h"

namespace game {

// The fireworks of a level-up over the level bar.
class LevelUpEffectPool : public EffectPool {
public:
    LevelUpEffectPool() : EffectPool("[LevelUpEffect]") {}
};

}  // namespace game
