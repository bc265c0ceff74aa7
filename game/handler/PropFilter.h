#pragma once
#include "handler/FilterHandler.h"

namespace game {

// Removes every ball of one value and lets the board fall into the gaps.
class PropFilter : public FilterHandler {
public:
    eng::Task<> OnFilter(int filter) override;
};

}  // namespace game
