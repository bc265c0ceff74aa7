#include "handler/PropShuffle.h"

#include "engine/task/Scheduler.h"
#include "handler/BallsAtRest.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

namespace game {

namespace {
constexpr int MoveMs = 330;
constexpr int PunchMs = 120;
constexpr int SettleMs = 450;
}  // namespace

void PropShuffle::OnShuffle() { Shuffle().Forget(); }

eng::Task<> PropShuffle::Shuffle() {
    IStage* stage = _stage;
    IStageNode* nodes = _stageNode;
    stage->Lock();
    try {
        ShuffleMatrix matrix;
        CreateMatrix(matrix);
        MoveNodes(matrix, MoveMs, PunchMs);
        co_await eng::Delay(SettleMs);
        // A ball still on its way would be written into its new cell before it got there.
        co_await BallsAtRest(*nodes, NState::Shuffle);
        _stageNode->ShuffleNode();
        _stageMatrix->SaveMatrix();
    } catch (...) {
        stage->Unlock();
        throw;
    }
    stage->Unlock();
}

eng::Int2 PropShuffle::GetCrood(int idx) {
    return {idx % ConstGame::Column, ConstGame::Row - 1 - idx / ConstGame::Column};
}

void PropShuffle::CreateMatrix(ShuffleMatrix& matrix) {
    for (auto& column : matrix) column.fill(ConstGame::ErrorCrood);
    int i = 0;
    int max = _stageMatrix->GetMaxValue();
    for (int value = _stageMatrix->GetMinValue(); value <= max; ++value) {
        for (eng::Int2 c : _stageMatrix->GetCroodsByValue(value)) {
            // Only a board with more balls than cells could run past the end; nothing is moved
            // onto a cell that does not exist.
            if (i >= ConstGame::Row * ConstGame::Column) return;
            eng::Int2 to = GetCrood(i++);
            matrix[to.x][to.y] = c;
        }
    }
}

void PropShuffle::MoveNodes(const ShuffleMatrix& matrix, int duration1, int duration2) {
    for (int y = 0; y < ConstGame::Row; ++y) {
        for (int x = 0; x < ConstGame::Column; ++x) {
            eng::Int2 from = matrix[x][y];
            if (from == ConstGame::ErrorCrood || from == eng::Int2{x, y}) continue;
            _stageNode->ShuffleMoveNode(from.x, from.y, x, y, duration1, duration2);
        }
    }
}

}  // namespace game
