#pragma once
#include "engine/task/Task.h"
#include "handler/MergeHandler.h"

namespace game {

// Merges a released chain into the cell where the finger was lifted, scores it, and queues the
// post-move step and the fall.
class StageMerge : public MergeHandler {
public:
    void OnMerge(Croods croods) override;

private:
    eng::Task<> Merge(Croods croods);
    // A chain drawn before a prop changed the board meets it still in flux when it runs: it merges
    // only when every cell of the board holds a ball and its own cells are distinct board cells.
    // Otherwise it is dropped, its balls unselected, rather than emptying cells beside those the
    // prop's fall is still to fill.
    bool Whole(const Croods& croods);
};

}  // namespace game
