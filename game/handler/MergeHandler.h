#pragma once
#include "handler/BaseHandler.h"
#include "handler/Croods.h"

namespace game {

// Merges a released chain into its last cell.
class MergeHandler : public BaseHandler {
public:
    // Fire-and-forget: runs until the merged ball has landed.
    virtual void OnMerge(Croods croods) = 0;
};

}  // namespace game
