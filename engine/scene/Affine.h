#pragma once
#include "engine/core/Math.h"

namespace eng {

// A 3D affine map: linear part (rows) plus translation. Transforms compose these; the renderer
// projects their columns to find a drawing's on-screen size, rotation and squash.
struct Affine {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 t{};

    // Translation * rotation (Euler degrees, applied Z, then X, then Y) * scale.
    static Affine TRS(Vec3 position, Vec3 eulerDegrees, Vec3 scale);

    Affine operator*(const Affine& o) const;
    Vec3 Point(Vec3 p) const { return Vector(p) + t; }
    Vec3 Vector(Vec3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Vec3 Column(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
    // A map squashed flat (a zero scale) has no inverse; its inverse then keeps only the translation.
    Affine Inverse() const;
};

}  // namespace eng
