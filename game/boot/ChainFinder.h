#pragma once
#include <array>
#include <vector>

#include "core/ConstGame.h"
#include "engine/core/Math.h"

namespace game {

class IStageMatrix;

// Finds the chain autoplay drags: the longest one the link rule allows, ties going to the higher
// merged value, then to the earlier start cell in scan order (row by row from the bottom, left to
// right). The search is depth first with a fixed budget, so a board of one colour (where every
// order links) cannot stall a frame, and the same board always gives the same chain.
class ChainFinder {
public:
    static constexpr int CellCount = ConstGame::Row * ConstGame::Column;
    static constexpr long DefaultBudget = 60000;

    explicit ChainFinder(long budget = DefaultBudget) : _budget(budget) {}

    // Empty when no two balls can be linked.
    std::vector<eng::Int2> Find(IStageMatrix& matrix);

private:
    void Search(int cell, int depth);
    // Size and largest value of the linked group `start` lies in.
    void MeasureComponent(int start);
    // Nothing longer or worth more can exist from the current start.
    bool Exhausted() const;

    long _budget;
    long _steps = 0;
    std::array<std::array<int, 8>, CellCount> _links{};
    std::array<int, CellCount> _linkCount{};
    std::array<int, CellCount> _value{};
    std::array<bool, CellCount> _used{};
    std::array<int, CellCount> _path{};
    std::array<int, CellCount> _best{};
    int _bestLength = 0;
    int _bestValue = 0;
    int _componentSize = 0;
    int _componentBestValue = 0;
};

}  // namespace game
