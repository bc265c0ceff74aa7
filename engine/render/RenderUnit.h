#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/DrawContext.h"

namespace eng {

class Camera;
class GameObject;

// Something a camera draws as one item among its drawings, in its own sorting layer and order,
// with the renderables below its object drawn inside it rather than on their own (a UI canvas).
// The renderer knows units only through this interface; a unit is registered while it exists.
class RenderUnit {
public:
    RenderUnit();
    virtual ~RenderUnit();
    RenderUnit(const RenderUnit&) = delete;
    RenderUnit& operator=(const RenderUnit&) = delete;

    // Drawn this frame as a unit of its own (a nested unit may be drawn as part of its parent).
    virtual bool DrawnAsUnit() = 0;
    // The camera that draws the unit; null: drawn over everything, in pixels.
    virtual Camera* DrawingCamera() = 0;
    virtual int SortingLayerIndex() const = 0;
    virtual int SortingOrder() const = 0;
    // World z of the unit's plane, for ordering among a camera's world drawings.
    virtual float PlaneZ() = 0;
    // Creation order: the last tie-break of the drawing order.
    virtual uint64_t Sequence() const = 0;
    // How the unit's positions map to the screen.
    virtual View GetView() = 0;
    virtual void Draw(DrawContext& context) = 0;

    static const std::vector<RenderUnit*>& All();
    // The unit on `object` or on its nearest ancestor that has one; null when there is none.
    static RenderUnit* Above(GameObject& object);
};

}  // namespace eng
