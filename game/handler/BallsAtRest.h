#pragma once
#include "engine/task/Task.h"
#include "node/NState.h"

namespace game {

class IStageNode;

// Resumes once no ball of the board plays an animation of `flags`, a frame at a time. A handler
// that has waited its animation's nominal time still holds the board until the last ball is done:
// frame steps round each ball's waits on their own, so the two may end in different frames.
eng::Task<> BallsAtRest(IStageNode& nodes, NState flags);

}  // namespace game
