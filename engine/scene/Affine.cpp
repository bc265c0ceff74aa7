/*
 * Builds, combines and inverts transforms made of a 3x3 matrix m and a translation t. Vectors are
 * columns, so the product a * b applies b first and then a.
 */
#include "engine/scene/Affine.h"

#include <cmath>
#include <numbers>

namespace eng {

Affine Affine::TRS(Vec3 p, Vec3 e, Vec3 s) {
    // The angles in e are degrees.
    constexpr float toRad = std::numbers::pi_v<float> / 180.f;
    const float cx = std::cos(e.x * toRad), sx = std::sin(e.x * toRad);
    const float cy = std::cos(e.y * toRad), sy = std::sin(e.y * toRad);
    const float cz = std::cos(e.z * toRad), sz = std::sin(e.z * toRad);
    // R = Ry * Rx * Rz, so a vector is turned about Z first, then X, then Y.
    const float r[3][3] = {
        {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
        {cx * sz, cx * cz, -sx},
        {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
    };
    Affine a;
    const float sc[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a.m[i][j] = r[i][j] * sc[j];
    a.t = p;
    return a;
}

Affine Affine::operator*(const Affine& o) const {
    Affine r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    // The inner origin is carried through the outer transform.
    r.t = Point(o.t);
    return r;
}

Affine Affine::Inverse() const {
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Affine r;
    // A matrix that flattens space, such as a scale of 0 on one axis, has no inverse; only the
    // translation is negated then, and r.m keeps its default.
    if (std::fabs(det) < 1e-12f) {
        r.t = t * -1.f;
        return r;
    }
    const float k = 1.f / det;
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * k;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * k;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * k;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    // Needs r.m complete: with scale 2 and t = (4, 0, 0) the inverse has scale 0.5 and t = (-2, 0,
    // 0).
    r.t = r.Vector(t) * -1.f;
    return r;
}

}  // namespace eng
