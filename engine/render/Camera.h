#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Component.h"

namespace eng {

// An orthographic camera looking along +z from its object's position (rotation is not used).
// Screen points are pixels with the origin at the top left.
class Camera : public Component {
public:
    enum class Clear : uint8_t { SolidColor, Nothing };

    Camera();
    ~Camera() override;

    // Half the visible height, in world units.
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size);
    Color Background() const { return _background; }
    void SetBackground(Color c) { _background = c; }
    Clear ClearFlags() const { return _clear; }
    void SetClearFlags(Clear c) { _clear = c; }
    // Cameras draw in ascending depth; a later one draws over an earlier one.
    float Depth() const { return _depth; }
    void SetDepth(float d) { _depth = d; }
    // Bit n set: objects on layer n are drawn (objects under a UI canvas follow their canvas).
    uint32_t CullingMask() const { return _cullingMask; }
    void SetCullingMask(uint32_t mask) { _cullingMask = mask; }
    void SetMain(bool main) { _main = main; }

    // `distance` is added to the camera's z, as a depth in front of it.
    Vec3 ScreenToWorld(Vec2 pixel, float distance = 0) const;
    Vec2 WorldToScreen(Vec3 world) const;
    View GetView() const;

    // The active camera marked main, else the active one of lowest depth; null when there is none.
    static Camera* Main();
    static const std::vector<Camera*>& All();

    // "orthographicSize", "background", "clear" ("solid" | "nothing"), "depth", "cullingMask",
    // "main".
    void Deserialize(const PrefabReader& reader) override;

private:
    float _orthographicSize = 5;
    Color _background = Color::RGBA8(49, 77, 121);
    Clear _clear = Clear::SolidColor;
    float _depth = 0;
    uint32_t _cullingMask = 0xFFFFFFFFu;
    bool _main = false;
};

}  // namespace eng
