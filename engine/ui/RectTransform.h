#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

// A UI rectangle, in canvas units (the canvas scales them to pixels). The anchors are points of
// the parent rectangle (0..1 per axis): equal anchors pin the rectangle to one point and SizeDelta is
// its size; spread anchors stretch it with the parent and SizeDelta is added to the spread.
// AnchoredPosition places the pivot relative to the anchors' pivot-weighted reference point.
// The rectangle drives its object's local position; moving the object's transform directly (a
// tween of the local position) moves AnchoredPosition along with it.
class RectTransform : public Component {
public:
    struct Box {
        Vec2 min, max;
        Vec2 Center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
        Vec2 Size() const { return {max.x - min.x, max.y - min.y}; }
    };

    Vec2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vec2 v);
    Vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vec2 v);
    Vec2 Pivot() const { return _pivot; }
    void SetPivot(Vec2 v);
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);
    Vec2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 v);

    // Size in canvas units, from the parent's size as it stands now.
    Vec2 Size() const;
    // The size it has inside a parent of `parentSize`.
    Vec2 SizeIn(Vec2 parentSize) const {
        return {(_anchorMax.x - _anchorMin.x) * parentSize.x + _sizeDelta.x,
                (_anchorMax.y - _anchorMin.y) * parentSize.y + _sizeDelta.y};
    }
    // The rectangle in the object's own space (the pivot at the origin).
    Box LocalRect() const;
    // The rectangle's bounds on screen in pixels (top-left origin), with the layout brought up to
    // date along its chain first, so it is right even for an object made this frame.
    Box ScreenRect();
    // Whether a screen pixel falls inside the rectangle as last laid out and drawn.
    bool Contains(Vec2 pixel) const;

    // The layout step: places the object from the parent's size and pivot.
    void Apply(Vec2 parentSize, Vec2 parentPivot);
    // Changes whenever any rectangle's anchors, pivot, size or anchored position is set to
    // another value (a move of its transform shows in Transform::PositionsVersion instead).
    static uint64_t Version();

    // "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta".
    void Deserialize(const PrefabReader& reader) override;

private:
    Vec2 ParentSize() const;
    Vec2 ParentPivot() const;
    void Adopt() const;
    void Reapply();
    // Stores `value` into `field`, counting a change, and places the object again.
    void Set(Vec2& field, Vec2 value);

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    mutable Vec2 _anchored{};
    Vec2 _sizeDelta{100, 100};
    mutable Vec2 _written{};
    mutable bool _hasWritten = false;
};

}  // namespace eng
