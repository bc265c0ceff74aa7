#pragma once
#include "engine/core/Math.h"

namespace game {

// Connection lines between the centres of two cells.
class IStageLine {
public:
    virtual ~IStageLine() = default;
    virtual void Connected(eng::Int2 prev, eng::Int2 next, eng::Color color) = 0;
    virtual void Unconnected(eng::Int2 prev, eng::Int2 next) = 0;
    virtual void UnconnectedAll() = 0;
};

}  // namespace game
