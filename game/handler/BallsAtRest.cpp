/*
 * Polls the board once a frame until no ball has any of the given flags set; cells without a ball
 * count as resting.
 */
#include "handler/BallsAtRest.h"

#include "core/ConstGame.h"
#include "engine/task/Scheduler.h"
#include "node/Node.h"
#include "stage/IStageNode.h"

namespace game {

namespace {

bool Busy(IStageNode& nodes, NState flags) {
    for (int y = 0; y < ConstGame::Row; ++y)
        for (int x = 0; x < ConstGame::Column; ++x)
            if (Node* node = nodes.GetNode(x, y); node && (node->State() & flags) != NState::None) return true;
    return false;
}

}  // namespace

// The board is read again after every frame, so it must outlive the task.
eng::Task<> BallsAtRest(IStageNode& nodes, NState flags) {
    while (Busy(nodes, flags)) co_await eng::NextFrame();
}

}  // namespace game
