#pragma once
#include "handler/BaseHandler.h"

namespace game {

// The double prop.
class DoubleHandler : public BaseHandler {
public:
    virtual void OnDouble() = 0;
};

}  // namespace game
