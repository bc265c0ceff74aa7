#pragma once
#include "engine/core/BlockPool.h"
#include "engine/core/Math.h"

namespace game {

// A chain of cells handed from the touch to the merge and from the merge or the filter to the
// fall: made with every move, so its storage comes from the block pool instead of the heap.
using Croods = eng::PoolVector<eng::Int2>;

}  // namespace game
