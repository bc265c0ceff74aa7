#pragma once
#include "controller/Bounds.h"
#include "engine/task/Task.h"

namespace game {

// The board's outline and background, fitted around the board view and coloured by theme.
class IResolution {
public:
    virtual ~IResolution() = default;
    virtual eng::Task<> PreLoad() = 0;
    virtual void Init(Bounds view) = 0;
};

}  // namespace game
