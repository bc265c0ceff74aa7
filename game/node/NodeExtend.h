#pragma once
#include "node/NState.h"

namespace game {

// Flag operations on a ball's busy flags.
struct NodeExtend {
    static constexpr void Add(NState& self, NState state) { self = self | state; }
    static constexpr void Remove(NState& self, NState state) { self = self & ~state; }
    // Every bit of `state` is set in `self`.
    static constexpr bool Equal(NState self, NState state) { return (self & state) == state; }
    static constexpr void Replace(NState& self, NState remove, NState add) {
        Remove(self, remove);
        Add(self, add);
    }
};

}  // namespace game
