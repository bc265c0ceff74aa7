#pragma once
#include "engine/core/Math.h"
#include "engine/task/Task.h"

namespace game {

// The pool of connection lines, each remembered by its two end points (world positions), in order.
class ILine {
public:
    virtual ~ILine() = default;
    // `x` and `y` are not used.
    virtual eng::Task<> PreLoad(int preloadCount, int threshold, int x, int y) = 0;
    virtual void RentLine(eng::Vec3 start, eng::Vec3 end, eng::Color color) = 0;
    virtual void ReturnLine(eng::Vec3 start, eng::Vec3 end) = 0;
    virtual void ReturnAllLines() = 0;
    // Lines shown right now (the dump's "lines").
    virtual int LineCount() const = 0;
};

}  // namespace game
