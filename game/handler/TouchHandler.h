#pragma once
#include "engine/core/Math.h"
#include "handler/BaseHandler.h"

namespace game {

// Turns touch samples (world units) into a chain of linked balls.
class TouchHandler : public BaseHandler {
public:
    virtual void OnTouchBegin(eng::Vec3 arg) = 0;
    virtual void OnTouchMove(eng::Vec3 arg) = 0;
    virtual void OnTouchEnd() = 0;
};

}  // namespace game
