/*
 * Turns the board into a graph of linkable neighbours and searches it depth first for the best
 * chain. Find takes a snapshot of values and links, so the search itself no longer asks the
 * matrix. For each start cell, MeasureComponent sets the limits that let Search stop early, and
 * Search keeps the best path in members shared by all starts.
 */
#include "boot/ChainFinder.h"

#include <algorithm>

#include "handler/MergeRule.h"
#include "stage/IStageMatrix.h"

namespace game {

namespace {
constexpr eng::Int2 Directions[] = {ConstGame::UpCrood,      ConstGame::DownCrood,     ConstGame::LeftCrood,
                                    ConstGame::RightCrood,   ConstGame::RightUpCrood,  ConstGame::LeftUpCrood,
                                    ConstGame::RightDownCrood, ConstGame::LeftDownCrood};

eng::Int2 CellOf(int i) { return {i % ConstGame::Column, i / ConstGame::Column}; }
int IndexOf(eng::Int2 c) { return c.x + c.y * ConstGame::Column; }
}  // namespace

std::vector<eng::Int2> ChainFinder::Find(IStageMatrix& matrix) {
    for (int i = 0; i < CellCount; ++i) {
        eng::Int2 c = CellOf(i);
        _value[i] = matrix.GetValue(c);
        _linkCount[i] = 0;
        for (eng::Int2 d : Directions) {
            eng::Int2 n{c.x + d.x, c.y + d.y};
            // The range check must come first: at x = -1, y = 1, IndexOf would give Column - 1,
            // the last cell of row 0.
            if (matrix.IsValidCrood(n) && matrix.CanConnect(c, n)) _links[i][_linkCount[i]++] = IndexOf(n);
        }
    }
    _bestLength = 0;
    _bestValue = 0;
    _steps = 0;
    // The step budget is shared by all starts of one Find. When it runs out, the best chain so far
    // is returned.
    for (int start = 0; start < CellCount && _steps < _budget; ++start) {
        if (_linkCount[start] == 0) continue;
        MeasureComponent(start);
        // No chain from here can be longer than the group it lies in.
        if (_componentSize < _bestLength) continue;
        _used.fill(false);
        _used[start] = true;
        _path[0] = start;
        Search(start, 1);
    }
    std::vector<eng::Int2> chain;
    chain.reserve(size_t(_bestLength));
    for (int i = 0; i < _bestLength; ++i) chain.push_back(CellOf(_best[i]));
    return chain;
}

void ChainFinder::Search(int cell, int depth) {
    ++_steps;
    if (depth >= 2) {
        int value = MergedValue(_value[cell], depth);
        // Strict comparisons keep the first chain found on a full tie, which makes the result
        // repeatable.
        if (depth > _bestLength || (depth == _bestLength && value > _bestValue)) {
            _bestLength = depth;
            _bestValue = value;
            for (int i = 0; i < depth; ++i) _best[i] = _path[i];
        }
    }
    if (Exhausted()) return;
    for (int k = 0; k < _linkCount[cell] && _steps < _budget; ++k) {
        int next = _links[cell][k];
        if (_used[next]) continue;
        _used[next] = true;
        _path[depth] = next;
        Search(next, depth + 1);
        // Frees the cell again, so that other branches can pass through it.
        _used[next] = false;
        if (Exhausted()) return;
    }
}

bool ChainFinder::Exhausted() const {
    return _bestLength >= _componentSize && _bestValue >= _componentBestValue;
}

void ChainFinder::MeasureComponent(int start) {
    std::array<bool, CellCount> seen{};
    std::array<int, CellCount> stack{};
    int top = 0, size = 0, maxValue = 0;
    stack[top++] = start;
    seen[start] = true;
    while (top > 0) {
        int c = stack[--top];
        ++size;
        maxValue = std::max(maxValue, _value[c]);
        for (int k = 0; k < _linkCount[c]; ++k)
            if (!seen[_links[c][k]]) {
                // Marked when pushed, not when popped, so a cell enters the stack once and
                // CellCount slots are enough.
                seen[_links[c][k]] = true;
                stack[top++] = _links[c][k];
            }
    }
    _componentSize = size;
    _componentBestValue = MergedValue(maxValue, size);
}

}  // namespace game
