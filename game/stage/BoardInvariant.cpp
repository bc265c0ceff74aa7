/*
 * Walks the board once, row by row, and compares each cell's record with the ball the pool gives
 * for it, returning the first mismatch as a sentence. Some tests hold even while balls move; the
 * stricter ones run only when input is open. After the walk, the number of distinct balls found is
 * compared with the pool's own count.
 */
#include "stage/BoardInvariant.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/ConstGame.h"
#include "engine/core/Concat.h"
#include "engine/scene/GameObject.h"
#include "node/INode.h"
#include "node/NState.h"
#include "node/Node.h"

namespace game {

namespace {

// The animations that carry a ball away from its cell or its value.
constexpr NState Moving = NState::Merge | NState::Double | NState::Shuffle | NState::Filter;

std::string Cell(int x, int y) { return eng::Concat("cell (", std::to_string(x), ", ", std::to_string(y), ")"); }

// Allows 0.001 per axis, so a rounding error left by a tween does not count as a fault. The
// formula must stay the same as in StageController::GetPosition.
bool AtCentre(const Node& node, int x, int y) {
    eng::Vec3 at = node.transform().Position();
    float cx = x * ConstGame::NodeWidth + ConstGame::HalfNodeWidth;
    float cy = y * ConstGame::NodeHeight + ConstGame::HalfNodeHeight;
    return std::abs(at.x - cx) < 1e-3f && std::abs(at.y - cy) < 1e-3f;
}

}  // namespace

std::optional<std::string> BoardInvariant::Check(INode& pool, bool inputOpen) {
    // Checked after every command: the balls seen so far are kept on the stack, not the heap.
    std::array<int, ConstGame::Row * ConstGame::Column> named{};
    size_t namedCount = 0;
    for (int y = 0; y < ConstGame::Row; ++y)
        for (int x = 0; x < ConstGame::Column; ++x) {
            NodeData d = pool.GetNodeData(x, y);
            Node* node = pool.GetNode(x, y);
            // Tested only this way round: a ball on a cell of value 0 is legal, because a leaving
            // ball stays named by its record until its animation ends.
            if (d.P > 0 && !node) return eng::Concat(Cell(x, y), " holds ", std::to_string(d.P), " but no ball");
            if (node) {
                if (std::find(named.begin(), named.begin() + std::ptrdiff_t(namedCount), d.InstanceID) !=
                    named.begin() + std::ptrdiff_t(namedCount))
                    return eng::Concat(Cell(x, y), " names a ball another cell names");
                named[namedCount++] = d.InstanceID;
            }
            if (!inputOpen) continue;
            if (!node) return eng::Concat(Cell(x, y), " is empty while input is open");
            if (node->P() != d.P)
                return eng::Concat(Cell(x, y), " holds ", std::to_string(d.P), " but its ball shows ",
                                   std::to_string(node->P()), " while input is open");
            if ((node->State() & Moving) != NState::None || !AtCentre(*node, x, y) || node->X != x || node->Y != y)
                return eng::Concat(Cell(x, y), " has a ball on the move while input is open (flags ",
                                   std::to_string(int(node->State())), ", its cell (", std::to_string(node->X), ", ",
                                   std::to_string(node->Y), "))");
        }
    // Duplicates were rejected above, so namedCount counts distinct balls and comparing totals is
    // enough: 26 balls out against 25 named means one stray.
    if (namedCount != pool.LiveNodeCount())
        return eng::Concat(std::to_string(pool.LiveNodeCount() - namedCount), " ball(s) out of the pool stand on no cell");
    return std::nullopt;
}

}  // namespace game
