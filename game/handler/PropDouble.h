#pragma once
#include "handler/DoubleHandler.h"

namespace game {

// Raises every ball by one value, which doubles the number it shows.
class PropDouble : public DoubleHandler {
public:
    void OnDouble() override;
};

}  // namespace game
