#pragma once
#include <array>

#include "core/ConstGame.h"
#include "engine/task/Task.h"
#include "handler/FallHandler.h"

namespace game {

// Lets the balls drop into the emptied cells, column by column, and refills the top.
class StageFall : public FallHandler {
public:
    // Entry [x][y]: the cell whose ball ends up at (x, y), or ErrorCrood when (x, y) ends up empty.
    using FallMatrix = std::array<std::array<eng::Int2, ConstGame::Row>, ConstGame::Column>;

    void OnFall(Croods croods) override;

private:
    eng::Task<> Fall(Croods croods);
    static void CreateMatrix(FallMatrix& matrix, const Croods& croods);
    static void MoveMatrix(FallMatrix& matrix);
    // True when no ball moved.
    bool FallNodes(const FallMatrix& matrix, int duration);
    void ReturnNodes(const FallMatrix& matrix, int duration);
};

}  // namespace game
