#pragma once
#include <optional>
#include <span>

#include "engine/core/Math.h"

namespace eng {

class PreferenceStore;

// The desktop window's place and size in points, kept in the preference store across starts.
struct WindowRect {
    Int2 position;
    Int2 size;
    bool operator==(const WindowRect&) const = default;
};

namespace WindowPlacement {

// A phone-shaped (9:16) window as large as the game's reference size, but never taller than 90 % of
// the display's usable height nor wider than 90 % of its usable width.
Int2 DefaultSize(Int2 usable);
// Whether enough of the window (its top part, where it is grabbed) lies on one of the displays'
// usable areas to be found and moved by the player.
bool Reachable(const WindowRect& window, std::span<const WindowRect> displays);

// Where the window opens and whether that place was chosen (else the window opens centred).
struct Choice {
    WindowRect window;
    bool placed = false;
    bool operator==(const Choice&) const = default;
};
// Where the player left the window (`kept`) while that is still reachable; else centred. Its size is
// `size` when that was given for this run; else the kept size, shrunk to the usable area of the
// display it is on when it has grown too large for it (width and height by one factor, so its shape
// stays, and moved inside that area); a centred window takes the default size of the first display.
Choice Choose(const std::optional<WindowRect>& kept, std::span<const WindowRect> displays, Int2 size, bool sizeGiven);

// The rectangle kept by the last run, if any (sizes below 1 count as none).
std::optional<WindowRect> Remembered(const PreferenceStore& prefs);
void Remember(PreferenceStore& prefs, const WindowRect& window);

}  // namespace WindowPlacement
}  // namespace eng
