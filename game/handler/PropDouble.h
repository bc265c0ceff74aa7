#pragma once
#include "engine/task/Task.h"
#include "handler/DoubleHandler.h"

namespace game {

// Raises every ball by one value, which doubles the number it shows.
class PropDouble : public DoubleHandler {
public:
    void OnDouble() override;

private:
    eng::Task<> Double();
};

}  // namespace game
