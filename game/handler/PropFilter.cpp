#include "handler/PropFilter.h"

#include "engine/task/Scheduler.h"
#include "handler/ICommand.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

namespace game {

namespace {
constexpr int ShrinkMs = 330;
}  // namespace

eng::Task<> PropFilter::OnFilter(int filter) {
    // A value the board does not hold changes nothing: no wait and no fall, whose save would
    // otherwise write the board half-way through the real filter's fall. The change before may
    // still have handed the board on to this filter, so it takes the lock and gives it back,
    // which opens input unless another change is queued.
    IStage* stage = _stage;
    std::vector<eng::Int2> croods = _stageMatrix->GetCroodsByValue(filter);
    if (croods.empty()) {
        stage->Lock();
        stage->Unlock();
        co_return;
    }
    stage->Lock();
    try {
        for (eng::Int2 c : croods) _stageNode->FilterReturnNode(c, eng::Vec3{0, 0, 0}, ShrinkMs);
        co_await eng::Delay(ShrinkMs);
        _stageMatrix->SaveMatrix();
        _command->AddFallCommand(Croods(croods.begin(), croods.end()));
    } catch (...) {
        stage->Unlock();
        throw;
    }
    stage->Unlock();
}

}  // namespace game
