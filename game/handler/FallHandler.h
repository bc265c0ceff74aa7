#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "handler/BaseHandler.h"

namespace game {

// Drops the balls into emptied cells and refills the board from the top.
class FallHandler : public BaseHandler {
public:
    // Fire-and-forget: runs until the refill has been started.
    virtual void OnFall(std::vector<eng::Int2> croods) = 0;
};

}  // namespace game
