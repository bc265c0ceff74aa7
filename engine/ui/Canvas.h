#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RenderUnit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace eng {

class Camera;
class CanvasGroup;
class GameObject;
class Graphic;
class RectTransform;

// The root of a UI tree. It scales from the reference resolution (1080 x 1920) to the screen:
// scale = width ratio and height ratio blended in log space by MatchWidthOrHeight (0 = width,
// 1 = height), and the canvas is screen / scale units large. With a RenderCamera it sits in front
// of that camera, filling its view, and is drawn by it in its sorting layer and order; without
// one it is drawn over everything, in pixels. A canvas inside another is part of it unless it
// overrides sorting, in which case it is drawn as a unit of its own with its own layer and order.
class Canvas : public Component, public RenderUnit {
public:
    Canvas();
    ~Canvas() override;

    Camera* RenderCamera() const;
    void SetRenderCamera(Camera* camera);
    const std::string& SortingLayer() const { return _sortingLayer; }
    void SetSortingLayer(std::string name);
    int SortingLayerIndex() const override { return _sortingLayerIndex; }
    int SortingOrder() const override { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    bool OverrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool on) { _overrideSorting = on; }
    Vec2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(Vec2 r);
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float m) { _match = Clamp01(m); }
    // Distance in front of the camera, in world units.
    float PlaneDistance() const { return _planeDistance; }
    void SetPlaneDistance(float d) { _planeDistance = d; }

    // Screen pixels per canvas unit, and the canvas size in canvas units.
    float ScaleFactor() const;
    Vec2 CanvasSize() const;

    bool IsRoot() const;
    Canvas* RootCanvas();
    // Drawn as a unit of its own: a root canvas, or a nested one that overrides sorting.
    bool IsSortingRoot() const;
    bool DrawnAsUnit() override { return ActiveAndEnabled() && IsSortingRoot(); }
    // The camera that draws this canvas (its root's), null for a screen overlay.
    Camera* DrawingCamera() override;
    // How canvas-space world positions map to the screen.
    View GetView() override;
    uint64_t Sequence() const override { return _sequence; }
    // World z of the canvas plane (for ordering among a camera's world drawings).
    float PlaneZ() override;

    // Root canvases: place the canvas before the camera and lay out every rectangle below it. The
    // rectangles are laid out again only when something they follow has changed since: a
    // rectangle's values, a transform's local position, the scene's structure or activity (the
    // screen's size reaches them through the root's size).
    void Layout();
    // How many times Layout has laid out the rectangles below this canvas.
    uint64_t Layouts() const { return _layouts; }
    void LayoutRoot();
    // Draws the graphics of this unit in hierarchy order.
    void Draw(DrawContext& context) override;

    // One graphic of the unit in drawing order, with the canvas-group state above it.
    struct Entry {
        Graphic* graphic;
        float alpha;
        bool blocksRaycasts;
        bool interactable;
    };
    // Calls fn(const Entry&) for the unit's graphics, in drawing order; objects must not be created,
    // destroyed or (de)activated meanwhile.
    template <class Fn>
    void ForEachGraphic(Fn&& fn);

    static const std::vector<Canvas*>& All();
    // The layout step of the main loop.
    static void LayoutAll();

    void Awake() override;
    // "renderCamera" (reference to an object with a Camera), "sortingLayer", "sortingOrder",
    // "overrideSorting", "referenceResolution", "matchWidthOrHeight", "planeDistance".
    void Deserialize(const PrefabReader& reader) override;

private:
    struct Node {
        Graphic* graphic;
        CanvasGroup* group;
        int depth;
    };
    void Rebuild();
    // Groups above a nested canvas that draws on its own still apply to it.
    void InheritedGroups(float& alpha, bool& blocks, bool& interactable) const;
    void Collect(GameObject& object, int depth, bool isSelf);
    void LayoutChildren(GameObject& object, Vec2 size, Vec2 pivot);

    // What the rectangles below a canvas were laid out from.
    struct LayoutStamp {
        uint64_t structure = 0, rects = 0, positions = 0;
        bool operator==(const LayoutStamp&) const = default;
        static LayoutStamp Now();
    };

    Ref<Camera> _camera;
    std::string _sortingLayer = "Default";
    int _sortingLayerIndex = 0;
    int _sortingOrder = 0;
    bool _overrideSorting = false;
    Vec2 _reference{1080, 1920};
    float _match = 0;
    float _planeDistance = 100;
    uint64_t _sequence;
    std::vector<Node> _nodes;  // drawing order, rebuilt when the scene's structure changes
    uint64_t _nodesVersion = 0;
    LayoutStamp _laidOut;
    uint64_t _layouts = 0;
    mutable uint64_t _rootAt = 0;  // IsRoot as of that structure version
    mutable bool _root = true;
};

}  // namespace eng

#include <array>

#include "engine/ui/CanvasGroup.h"

namespace eng {

template <class Fn>
void Canvas::ForEachGraphic(Fn&& fn) {
    Rebuild();
    struct Level {
        int depth;
        float alpha;
        bool blocks, interactable;
    };
    std::array<Level, 64> stack;
    int top = 0;
    stack[0] = Level{-1, 1, true, true};
    InheritedGroups(stack[0].alpha, stack[0].blocks, stack[0].interactable);
    for (const Node& n : _nodes) {
        while (top > 0 && stack[top].depth >= n.depth) --top;
        Level cur = stack[top];
        if (n.group && n.group->Enabled()) {
            cur = Level{n.depth, cur.alpha * n.group->Alpha(), cur.blocks && n.group->BlocksRaycasts(),
                        cur.interactable && n.group->Interactable()};
            if (top + 1 < int(stack.size())) stack[++top] = cur;
        }
        if (n.graphic) fn(Entry{n.graphic, cur.alpha, cur.blocks, cur.interactable});
    }
}

}  // namespace eng
