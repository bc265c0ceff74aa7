#pragma once
#include "node/ENodeState.h"

namespace game {

// One cell record of the board: value, kind and the instance id of the ball that sits in it
// (0 when none).
struct NodeData {
    int P = 0;
    ENodeState NodeState = ENodeState::ENormal;
    int InstanceID = 0;

    constexpr NodeData() = default;
    constexpr NodeData(ENodeState state, int p, int instanceID) : P(p), NodeState(state), InstanceID(instanceID) {}
    constexpr bool operator==(const NodeData&) const = default;
};

}  // namespace game
