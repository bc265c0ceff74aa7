#pragma once

namespace game {

// The kind of a queued board command; the value picks the handler operation that runs it.
enum class CState : int {
    BeganTouch = 0,
    MovedTouch = 1,
    EndedTouch = 2,
    Connected = 3,
    Unconnected = 4,
    Selected = 5,
    Merge = 6,
    Fall = 7,
    PropShuffle = 8,
    PropFilter = 9,
    PropDouble = 10,
    Hit = 11,
    Post = 12,
};

}  // namespace game
