#pragma once
#include "handler/BaseHandler.h"

namespace game {

// The idle hint.
class HitHandler : public BaseHandler {
public:
    virtual void OnHit() = 0;
    virtual void OnUnHit() = 0;
};

}  // namespace game
