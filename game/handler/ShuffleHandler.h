#pragma once
#include "handler/BaseHandler.h"

namespace game {

// The shuffle prop.
class ShuffleHandler : public BaseHandler {
public:
    virtual void OnShuffle() = 0;
};

}  // namespace game
