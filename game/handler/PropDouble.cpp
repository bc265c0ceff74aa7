#include "handler/PropDouble.h"

#include "engine/task/Scheduler.h"
#include "handler/BallsAtRest.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

namespace game {

namespace {
constexpr int TurnMs = 330;
constexpr eng::Vec3 TurnRotation{0, 90, 0};
}  // namespace

void PropDouble::OnDouble() { Double().Forget(); }

eng::Task<> PropDouble::Double() {
    IStage* stage = _stage;
    IStageNode* nodes = _stageNode;
    stage->Lock();
    try {
        _stageMatrix->SetAllValues(1);
        _stageNode->DoubleNode(1, TurnRotation, TurnMs);
        _stageMatrix->SaveMatrix();
        // The values rose at once, the labels follow half-way through the turn: the board stays
        // held until every ball shows its value again.
        co_await eng::Delay(TurnMs);
        co_await BallsAtRest(*nodes, NState::Double);
    } catch (...) {
        stage->Unlock();
        throw;
    }
    stage->Unlock();
}

}  // namespace game
