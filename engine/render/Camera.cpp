/*
 * Keeps a registry of living cameras and converts between screen pixels and world units. A camera
 * enters the registry on construction and leaves it on destruction; Main searches it anew on each
 * call. Both conversions go through a View built on the spot from the screen size, the object's
 * position and the orthographic size, so a change to one of them shows at the next call.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/scene/PrefabReader.h"
#include "engine/core/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Immortal.h"

namespace eng {

namespace {
std::vector<Camera*>& Registry() { return Immortal<std::vector<Camera*>>(); }
}  // namespace

Camera::Camera() { Registry().push_back(this); }

Camera::~Camera() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Camera*>& Camera::All() { return Registry(); }

void Camera::SetOrthographicSize(float size) {
    // Zero, negative and NaN sizes are dropped and the old size stays, because GetView divides by
    // it.
    if (size > 1e-4f) _orthographicSize = size;
}

View Camera::GetView() const {
    View v;
    v.screen = Platform::ScreenSize();
    v.center = transform().Position().XY();
    // A screen 1000 pixels high with size 5 gives 1000 / 10 = 100 pixels per unit.
    v.pixelsPerUnit = v.screen.y / (2.f * _orthographicSize);
    return v;
}

Vec3 Camera::ScreenToWorld(Vec2 pixel, float distance) const {
    return GetView().ToWorld(pixel, transform().Position().z + distance);
}

Vec2 Camera::WorldToScreen(Vec3 world) const { return GetView().ToPixel(world); }

Camera* Camera::Main() {
    Camera* lowest = nullptr;
    for (Camera* c : Registry()) {
        if (!c->ActiveAndEnabled()) continue;
        if (c->_main) return c;
        // At equal depth the camera registered first wins.
        if (!lowest || c->_depth < lowest->_depth) lowest = c;
    }
    return lowest;
}

void Camera::Deserialize(const PrefabReader& r) {
    r.Read(*this, Setter{"orthographicSize", &Camera::_orthographicSize, &Camera::SetOrthographicSize},
           Field{"background", &Camera::_background});
    const std::string clear = r.String("clear", "solid");
    if (clear == "solid")
        _clear = Clear::SolidColor;
    else if (clear == "nothing")
        _clear = Clear::Nothing;
    else
        r.Fail("clear", "must be \"solid\" or \"nothing\"");
    r.Read(*this, Field{"depth", &Camera::_depth}, Field{"main", &Camera::_main});
    _cullingMask = uint32_t(r.Int("cullingMask", int(_cullingMask)));
}

}  // namespace eng
