#pragma once
#include "engine/task/Task.h"

namespace game {

// The loading contract of every screen controller.
class IUI {
public:
    virtual ~IUI() = default;
    // Loads and instantiates the view; shows it when `visible`, hides it otherwise.
    virtual eng::Task<> PreLoad(bool visible) = 0;
};

}  // namespace game
