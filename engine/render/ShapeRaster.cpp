#include "engine/render/ShapeRaster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng::ShapeRaster {

namespace {

// Signed distance, in pixels, from a point (relative to the box centre) to the edge of an ellipse
// of radii (a, b); exact for circles and close to the edge for ellipses, which is what coverage needs.
float EllipseDistance(float x, float y, float a, float b) {
    if (std::fabs(a - b) < 1e-3f) return std::sqrt(x * x + y * y) - a;
    const float k0 = std::sqrt((x / a) * (x / a) + (y / b) * (y / b));
    const float k1 = std::sqrt((x / (a * a)) * (x / (a * a)) + (y / (b * b)) * (y / (b * b)));
    if (k1 < 1e-6f) return -std::min(a, b);
    return k0 * (k0 - 1.f) / k1;
}

// 0..1 as 0..255, rounded half up (the value is never negative), without a library call for
// every pixel.
uint8_t Byte(float unit) { return uint8_t(unit * 255.f + 0.5f); }

float RoundedBoxDistance(float x, float y, float hw, float hh, float r) {
    r = std::clamp(r, 0.f, std::min(hw, hh));
    const float qx = std::fabs(x) - (hw - r), qy = std::fabs(y) - (hh - r);
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

}  // namespace

Int2 RasterSize(float width, float height, int degrees) {
    if (degrees % 180 == 0)
        return {int(std::ceil(width)) + 2 * Padding, int(std::ceil(height)) + 2 * Padding};
    const float a = degrees * std::numbers::pi_v<float> / 180.f;
    const float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    return {int(std::ceil(width * c + height * s)) + 2 * Padding, int(std::ceil(width * s + height * c)) + 2 * Padding};
}

void Rasterize(Shape shape, float width, float height, float paramPixels, int degrees, uint8_t* alpha,
               const Vec2* shift) {
    const Int2 size = RasterSize(width, height, degrees);
    const int grow = shift ? 1 : 0;
    const int stride = size.x + grow, rows = size.y + grow;
    const float cx = size.x * 0.5f + (shift ? shift->x : 0.f), cy = size.y * 0.5f + (shift ? shift->y : 0.f);
    const float hw = width * 0.5f, hh = height * 0.5f;
    const float a = degrees * std::numbers::pi_v<float> / 180.f;
    const float ca = std::cos(a), sa = std::sin(a);
    for (int py = 0; py < rows; ++py) {
        const float sy = py + 0.5f - cy;
        for (int px = 0; px < stride; ++px) {
            const float sx = px + 0.5f - cx;
            // Back from screen to the shape's own axes.
            const float x = ca * sx + sa * sy, y = -sa * sx + ca * sy;
            float d;
            switch (shape) {
                case Shape::Disc: d = EllipseDistance(x, y, hw, hh); break;
                case Shape::Ring: {
                    const float t = std::max(paramPixels, 1.f);
                    d = std::fabs(EllipseDistance(x, y, hw - t * 0.5f, hh - t * 0.5f)) - t * 0.5f;
                    break;
                }
                case Shape::RoundedRect: d = RoundedBoxDistance(x, y, hw, hh, paramPixels); break;
                case Shape::Capsule: d = RoundedBoxDistance(x, y, hw, hh, std::min(hw, hh)); break;
                case Shape::Glow: {
                    const float k = std::sqrt((x / hw) * (x / hw) + (y / hh) * (y / hh));
                    const float s = std::clamp(1.f - k, 0.f, 1.f);
                    alpha[py * stride + px] = Byte(s * s * (3.f - 2.f * s));
                    continue;
                }
                case Shape::Rect:
                default: d = RoundedBoxDistance(x, y, hw, hh, 0); break;
            }
            const float coverage = std::clamp(0.5f - d, 0.f, 1.f);
            alpha[py * stride + px] = Byte(coverage);
        }
    }
}

float Exact(float pixels) { return std::clamp(std::round(pixels * 8.f) / 8.f, 1.f, 2048.f); }

int Bucket(float pixels) {
    int n = int(std::ceil(std::max(pixels, 1.f)));
    if (n <= 64) return n;
    n = std::min(n, 2048);  // larger drawings are stretched from this; the screen shows only part of them
    // Steps of 1/16 to 1/32 of the size: a punch or a fade through sizes reuses a few rasters, and
    // stretching one by at most 3 % keeps its edge within a pixel.
    int step = 1;
    for (int v = n >> 5; v > 1; v >>= 1) step <<= 1;
    return ((n + step / 2) / step) * step;
}

}  // namespace eng::ShapeRaster
