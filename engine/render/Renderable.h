#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace eng {

class DrawContext;
class RenderUnit;

// Base of components that draw in the world: sprite renderers, world texts, particle systems.
// Every camera whose culling mask holds the object's layer draws it, in sorting-layer, sorting-order
// and distance order (see SortingLayers.h); one that sits under a UI canvas is drawn by that
// canvas's camera instead. Render() is called only while the component is active and enabled.
class Renderable : public Component {
public:
    ~Renderable() override;

    const std::string& SortingLayer() const { return _sortingLayer; }
    void SetSortingLayer(std::string name);
    int SortingLayerIndex() const { return _sortingLayerIndex; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // Order of creation, the last tie-breaker of drawing order.
    uint64_t Sequence() const { return _sequence; }

    virtual void Render(DrawContext& context) = 0;

protected:
    Renderable();
    // Reads "sortingLayer" and "sortingOrder".
    void DeserializeSorting(const PrefabReader& reader);

private:
    friend class Renderer;
    RenderUnit* _unit = nullptr;  // the unit (a UI canvas) above the object, as of _unitVersion
    uint64_t _unitVersion = 0;
    std::string _sortingLayer = "Default";
    int _sortingLayerIndex = 0;
    int _sortingOrder = 0;
    uint64_t _sequence;
};

}  // namespace eng
