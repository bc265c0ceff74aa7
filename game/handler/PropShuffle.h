#pragma once
#include <array>

#include "core/ConstGame.h"
#include "engine/task/Task.h"
#include "handler/ShuffleHandler.h"

namespace game {

// Sorts every ball by value: the lowest values fill the top row from the left, the highest end at
// the bottom right.
class PropShuffle : public ShuffleHandler {
public:
    // Entry [x][y]: the old cell whose ball moves to (x, y).
    using ShuffleMatrix = std::array<std::array<eng::Int2, ConstGame::Row>, ConstGame::Column>;

    void OnShuffle() override;

private:
    eng::Task<> Shuffle();
    void CreateMatrix(ShuffleMatrix& matrix);
    void MoveNodes(const ShuffleMatrix& matrix, int duration1, int duration2);
    static eng::Int2 GetCrood(int idx);
};

}  // namespace game
