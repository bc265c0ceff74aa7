#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "handler/BaseHandler.h"

namespace game {

// Merges a released chain into its last cell.
class MergeHandler : public BaseHandler {
public:
    // Fire-and-forget: runs until the merged ball has landed.
    virtual void OnMerge(std::vector<eng::Int2> croods) = 0;
};

}  // namespace game
