#include "engine/runner/WindowPlacement.h"

#include <algorithm>
#include <cmath>

#include "engine/store/PreferenceStore.h"

namespace eng::WindowPlacement {

namespace {
constexpr Int2 Reference{540, 960};
constexpr double Share = 0.9;
// A window counts as reachable when this much of its top strip shows on a display.
constexpr int GripPoints = 48;

constexpr const char* KeyX = "window.x";
constexpr const char* KeyY = "window.y";
constexpr const char* KeyWidth = "window.width";
constexpr const char* KeyHeight = "window.height";
}  // namespace

Int2 DefaultSize(Int2 usable) {
    double height = std::min<double>(Reference.y, std::floor(usable.y * Share));
    height = std::min(height, std::floor(usable.x * Share) * Reference.y / Reference.x);
    if (height < 1) return Reference;  // no usable area reported: the reference size
    return {std::max(1, int(std::lround(height * Reference.x / Reference.y))), int(height)};
}

bool Reachable(const WindowRect& window, std::span<const WindowRect> displays) {
    const int grip = std::min(GripPoints, window.size.y);
    for (const WindowRect& d : displays) {
        const int left = std::max(window.position.x, d.position.x);
        const int right = std::min(window.position.x + window.size.x, d.position.x + d.size.x);
        const int top = std::max(window.position.y, d.position.y);
        const int bottom = std::min(window.position.y + grip, d.position.y + d.size.y);
        if (right - left >= std::min(GripPoints, window.size.x) && bottom - top >= grip) return true;
    }
    return false;
}

std::optional<WindowRect> Remembered(const PreferenceStore& prefs) {
    WindowRect r{{prefs.GetInt(KeyX), prefs.GetInt(KeyY)}, {prefs.GetInt(KeyWidth), prefs.GetInt(KeyHeight)}};
    if (r.size.x < 1 || r.size.y < 1) return std::nullopt;
    return r;
}

void Remember(PreferenceStore& prefs, const WindowRect& window) {
    prefs.SetInt(KeyX, window.position.x);
    prefs.SetInt(KeyY, window.position.y);
    prefs.SetInt(KeyWidth, window.size.x);
    prefs.SetInt(KeyHeight, window.size.y);
    prefs.Save();
}

}  // namespace eng::WindowPlacement
