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
    // A value the board does not hold changes nothing: no lock, no wait and no fall, whose save
    // would otherwise write the board half-way through the real filter's fall.
    std::vector<eng::Int2> croods = _stageMatrix->GetCroodsByValue(filter);
    if (croods.empty()) co_return;
    IStage* stage = _stage;
    stage->Lock();
    try {
        for (eng::Int2 c : croods) _stageNode->FilterReturnNode(c, eng::Vec3{0, 0, 0}, ShrinkMs);
        co_await eng::Delay(ShrinkMs);
        _stageMatrix->SaveMatrix();
        _command->AddFallCommand(std::move(croods));
    } catch (...) {
        stage->Unlock();
        throw;
    }
    stage->Unlock();
}

}  // namespace game
