#pragma once
#include <cstdint>

namespace game {

// The kind of a ball. EPPCorner draws like an ordinary ball; nothing in the game makes one, it can
// only come back from a stored board.
enum class ENodeState : int32_t {
    ENormal = 0,
    EPPCorner = 1,
    EPPBall = 2,  // reward ball: links with any neighbour and rewards the player when merged
};

}  // namespace game
