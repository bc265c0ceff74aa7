#include "handler/PropDouble.h"

#include "stage/IStage.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

namespace game {

namespace {
constexpr int TurnMs = 330;
constexpr eng::Vec3 TurnRotation{0, 90, 0};
}  // namespace

void PropDouble::OnDouble() {
    _stage->Lock();
    try {
        _stageMatrix->SetAllValues(1);
        _stageNode->DoubleNode(1, TurnRotation, TurnMs);
        _stageMatrix->SaveMatrix();
    } catch (...) {
        _stage->Unlock();
        throw;
    }
    _stage->Unlock();
}

}  // namespace game
