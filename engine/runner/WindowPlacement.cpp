#include "engine/runner/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Whether the window's top strip shows on display `d`; in 64 bits, as a damaged preference store
// may keep any size and place.
bool ReachedOn(const WindowRect& window, const WindowRect& d) {
    const int64_t grip = std::min(GripPoints, window.size.y);
    const int64_t left = std::max(window.position.x, d.position.x);
    const int64_t right = std::min(int64_t(window.position.x) + window.size.x, int64_t(d.position.x) + d.size.x);
    const int64_t top = std::max(window.position.y, d.position.y);
    const int64_t bottom = std::min(int64_t(window.position.y) + grip, int64_t(d.position.y) + d.size.y);
    return right - left >= std::min(GripPoints, window.size.x) && bottom - top >= grip;
}

// A reachable window as it is when it fits the usable area of the display it is reached on, else
// shrunk to fit it and moved inside it.
WindowRect FitOnDisplay(const WindowRect& window, std::span<const WindowRect> displays) {
    auto on = std::find_if(displays.begin(), displays.end(), [&](const WindowRect& d) { return ReachedOn(window, d); });
    if (on == displays.end()) return window;
    const WindowRect& d = *on;
    if (window.size.x <= d.size.x && window.size.y <= d.size.y) return window;
    // The side that meets the display's edge first takes the display's length, the other its share.
    const int64_t w = window.size.x, h = window.size.y;
    WindowRect fitted;
    if (int64_t(d.size.x) * h <= int64_t(d.size.y) * w)
        fitted.size = {d.size.x, int(std::clamp<int64_t>(h * d.size.x / w, 1, d.size.y))};
    else
        fitted.size = {int(std::clamp<int64_t>(w * d.size.y / h, 1, d.size.x)), d.size.y};
    fitted.position = {std::clamp(window.position.x, d.position.x, d.position.x + d.size.x - fitted.size.x),
                       std::clamp(window.position.y, d.position.y, d.position.y + d.size.y - fitted.size.y)};
    return fitted;
}

}  // namespace

Int2 DefaultSize(Int2 usable) {
    double height = std::min<double>(Reference.y, std::floor(usable.y * Share));
    height = std::min(height, std::floor(usable.x * Share) * Reference.y / Reference.x);
    if (height < 1) return Reference;  // no usable area reported: the reference size
    return {std::max(1, int(std::lround(height * Reference.x / Reference.y))), int(height)};
}

bool Reachable(const WindowRect& window, std::span<const WindowRect> displays) {
    return std::any_of(displays.begin(), displays.end(), [&](const WindowRect& d) { return ReachedOn(window, d); });
}

Choice Choose(const std::optional<WindowRect>& kept, std::span<const WindowRect> displays, Int2 size, bool sizeGiven) {
    Choice centred{{{0, 0}, size}, false};
    if (!sizeGiven && !displays.empty()) centred.window.size = DefaultSize(displays.front().size);
    if (!kept) return centred;
    WindowRect window = *kept;
    if (sizeGiven) window.size = size;
    if (!Reachable(window, displays)) return centred;
    return {sizeGiven ? window : FitOnDisplay(window, displays), true};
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
