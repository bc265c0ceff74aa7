#pragma once
#include "engine/task/Task.h"
#include "handler/MergeHandler.h"

namespace game {

// Merges a released chain into the cell where the finger was lifted, scores it, and queues the
// post-move step and the fall.
class StageMerge : public MergeHandler {
public:
    void OnMerge(std::vector<eng::Int2> croods) override;

private:
    eng::Task<> Merge(std::vector<eng::Int2> croods);
};

}  // namespace game
