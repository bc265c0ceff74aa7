#pragma once
#include "handler/BaseHandler.h"
#include "handler/Croods.h"

namespace game {

// Drops the balls into emptied cells and refills the board from the top.
class FallHandler : public BaseHandler {
public:
    // Fire-and-forget: runs until the refill has been started.
    virtual void OnFall(Croods croods) = 0;
};

}  // namespace game
