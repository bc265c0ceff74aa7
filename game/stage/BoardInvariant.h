#pragma once
#include <optional>
#include <string>

namespace game {

class INode;

// What must hold of the board at every moment of play:
//   - every cell whose record holds a value has a ball, and no two cells name the same ball;
//   - every ball the pool has out stands on a cell (none is stacked on another's cell);
//   - while input is open: every cell holds a ball showing the cell's value, at rest on its cell.
// So input is never open while a ball moves or a cell is empty. Checked after every command in
// debug builds, and every frame by the tests.
class BoardInvariant {
public:
    // The first fault found, in words; none when the board is sound. `inputOpen`: a touch or a
    // prop button would be accepted now.
    static std::optional<std::string> Check(INode& pool, bool inputOpen);
};

}  // namespace game
