#include "engine/render/ScreenFit.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Height over width.
constexpr double Tallest = 21.0 / 9.0;
constexpr double Slimmest = 16.0 / 9.0;
constexpr double Tablet = 4.0 / 3.0;

// The supported shape nearest to `ratio`; between the tablet and the phones the nearer one on a
// logarithmic scale, so that twice as wide weighs like twice as tall.
double NearestShape(double ratio) {
    if (ratio >= Slimmest) return std::min(ratio, Tallest);
    if (ratio <= Tablet) return Tablet;
    return std::log(ratio / Tablet) <= std::log(Slimmest / ratio) ? Tablet : Slimmest;
}
}  // namespace

ScreenFit FitScreen(Int2 drawable) {
    const int w = std::max(drawable.x, 1), h = std::max(drawable.y, 1);
    const double ratio = double(h) / w;
    const double shape = NearestShape(ratio);
    Int2 size{w, h};
    if (ratio > shape)
        size.y = std::clamp(int(std::lround(w * shape)), 1, h);
    else if (ratio < shape)
        size.x = std::clamp(int(std::lround(h / shape)), 1, w);
    return {{(w - size.x) / 2, (h - size.y) / 2}, size};
}

}  // namespace eng
