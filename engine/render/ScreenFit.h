#pragma once
#include "engine/core/Math.h"

namespace eng {

// Where the game's screen sits in a window of any shape. The game lays itself out for portrait
// shapes from 9:16 to 9:21 and for 3:4; a window of another shape gets the nearest of those, as
// large as fits and centred, and the rest of the window is bars. All in drawable pixels.
struct ScreenFit {
    Int2 origin;  // the screen's top left corner in the window
    Int2 size;    // the game's screen
    bool operator==(const ScreenFit&) const = default;
    bool Letterboxed(Int2 drawable) const { return !(size == drawable); }
};

ScreenFit FitScreen(Int2 drawable);

}  // namespace eng
