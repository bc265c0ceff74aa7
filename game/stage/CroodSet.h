#pragma once
#include <array>
#include <cstddef>

#include "core/ConstGame.h"
#include "engine/core/Math.h"

namespace game {

// A set of board cells that remembers the order the cells joined it. Fixed storage for the whole
// board, so the hint search and the hint itself never touch the heap.
class CroodSet {
public:
    static constexpr size_t Capacity = ConstGame::Row * ConstGame::Column;

    bool Contains(eng::Int2 crood) const {
        for (size_t i = 0; i < _count; ++i)
            if (_cells[i] == crood) return true;
        return false;
    }
    // False when the cell is in the set already (or the set is full).
    bool Add(eng::Int2 crood) {
        if (_count == Capacity || Contains(crood)) return false;
        _cells[_count++] = crood;
        return true;
    }
    void Clear() { _count = 0; }
    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    eng::Int2 operator[](size_t i) const { return _cells[i]; }
    const eng::Int2* begin() const { return _cells.data(); }
    const eng::Int2* end() const { return _cells.data() + _count; }

private:
    std::array<eng::Int2, Capacity> _cells{};
    size_t _count = 0;
};

}  // namespace game
