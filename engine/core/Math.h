/*
 * Small value types for positions, sizes and colours, with the arithmetic the engine needs on
 * them. They own nothing and are passed by value; operators return new values and leave their
 * operands alone. Both vector types and Color compare floats exactly, so results of different
 * calculations may differ where they look equal.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    // z may be left out, which places a 2D point on the plane z = 0.
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    static constexpr Vec3 One() { return {1, 1, 1}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    // Multiplies axis by axis, so each axis can have its own factor; One() changes nothing.
    constexpr Vec3 Scale(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec2 XY() const { return {x, y}; }
};

struct Int2 {
    int x = 0, y = 0;
    constexpr bool operator==(const Int2&) const = default;
};

// RGBA with channels in 0..1, as the tween library and the renderer expect.
struct Color {
    // The default is opaque white, which leaves a colour multiplied by it unchanged.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color RGBA8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    // Accepts "#RGB", "#RRGGBB", "#RRGGBBAA" (the leading '#' is optional).
    static std::optional<Color> FromHtml(std::string_view text);
    std::string ToHtmlRGB() const;   // "#RRGGBB"
    std::string ToHtmlRGBA() const;  // "#RRGGBBAA"
    // The same luminance in grey, alpha kept: how a thing that cannot be used is drawn.
    constexpr Color Grey() const {
        // The weights add up to 1, so white stays at 1 and a grey keeps its brightness; pure green
        // becomes 0.587.
        const float l = 0.299f * r + 0.587f * g + 0.114f * b;
        return {l, l, l, a};
    }
    static Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

// t is not clamped: Lerp(10, 20, 1.5) gives 25. Callers that must stay between a and b clamp t
// first.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace eng
