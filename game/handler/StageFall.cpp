/*
 * Turns the emptied cells into a map of where each ball ends up, moves the balls by it, waits,
 * then refills what is still empty and saves the board. The same FallMatrix passes through all
 * steps, and the stage stays locked from the start until the save or an exception.
 */
#include "handler/StageFall.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/task/Scheduler.h"
#include "progress/IGlobal.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

namespace game {

namespace {
constexpr int FallMs = 444;
constexpr int NoFallWaitMs = 120;
constexpr int AppearMs = 120;
constexpr eng::Vec3 AppearPunch{0.2f, 0.2f, 0.2f};
}  // namespace

void StageFall::OnFall(Croods croods) { Fall(std::move(croods)).Forget(); }

eng::Task<> StageFall::Fall(Croods croods) {
    IStage* stage = _stage;
    stage->Lock();
    try {
        FallMatrix matrix;
        CreateMatrix(matrix, croods);
        MoveMatrix(matrix);
        bool none = FallNodes(matrix, FallMs);
        // With no ball to drop, as when only top cells were emptied, the wait shrinks from 444 to
        // 120 ms.
        co_await eng::Delay(none ? NoFallWaitMs : FallMs);
        ReturnNodes(matrix, AppearMs);
        _stageMatrix->SaveMatrix();
    } catch (...) {
        stage->Unlock();
        throw;
    }
    stage->Unlock();
}

void StageFall::CreateMatrix(FallMatrix& matrix, const Croods& croods) {
    for (int x = 0; x < ConstGame::Column; ++x)
        for (int y = 0; y < ConstGame::Row; ++y) matrix[x][y] = {x, y};
    // Cells outside the board are skipped, since they would index past the arrays.
    for (eng::Int2 c : croods)
        if (c.x >= 0 && c.x < ConstGame::Column && c.y >= 0 && c.y < ConstGame::Row)
            matrix[c.x][c.y] = ConstGame::ErrorCrood;
}

// Packs each column towards y 0 in place; slot never passes y, so no unread entry is overwritten.
// With y 1 emptied, the sources 0, empty, 2, 3 become 0, 2, 3, empty.
void StageFall::MoveMatrix(FallMatrix& matrix) {
    for (auto& column : matrix) {
        int slot = 0;
        for (int y = 0; y < ConstGame::Row; ++y)
            if (column[y] != ConstGame::ErrorCrood) column[slot++] = column[y];
        for (; slot < ConstGame::Row; ++slot) column[slot] = ConstGame::ErrorCrood;
    }
}

bool StageFall::FallNodes(const FallMatrix& matrix, int duration) {
    bool none = true;
    // Rows go upwards from y 0 because balls only move to a lower y: the target was emptied or its
    // ball has already moved on.
    for (int y = 0; y < ConstGame::Row; ++y) {
        for (int x = 0; x < ConstGame::Column; ++x) {
            eng::Int2 from = matrix[x][y];
            if (from == ConstGame::ErrorCrood || from == eng::Int2{x, y}) continue;
            _stageNode->FallMoveNode(x, from.y, x, y, duration);
            none = false;
        }
    }
    return none;
}

void StageFall::ReturnNodes(const FallMatrix& matrix, int duration) {
    // Asked once, before any new ball is placed, so every refilled cell gets the same answer.
    bool noConnect = !_stageMatrix->GetHitCrood().has_value();
    auto& global = eng::ServiceRegistry::Main()->Get<IGlobal>();
    bool isPP = global.CheckNonePPStep();
    for (int y = 0; y < ConstGame::Row; ++y) {
        for (int x = 0; x < ConstGame::Column; ++x) {
            if (matrix[x][y] != ConstGame::ErrorCrood) continue;
            int p = _stageMatrix->RandomValue(x, y, noConnect);
            // At most one EPPBall per refill, in the first empty cell found; the step count is
            // cleared only when one is really placed.
            if (isPP) {
                _stageNode->FallRentNode(ENodeState::EPPBall, p, x, y, AppearPunch, duration);
                global.ClearPPStep();
                isPP = false;
            } else {
                _stageNode->FallRentNode(ENodeState::ENormal, p, x, y, AppearPunch, duration);
            }
        }
    }
}

}  // namespace game
