/*
 * Turns anchors, pivot, size delta and anchored position into the object's local position, and
 * works out where the rectangle lies on screen. Setters go through Set, which counts a change and
 * places the object at once; Apply is the placement itself. The last position written is
 * remembered, so Adopt can tell an outside move of the transform from the layout's own. Sizes are
 * not stored: asking for one climbs the parents' rectangles.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/BlockPool.h"

#include "engine/scene/PrefabReader.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace eng {

namespace {
uint64_t g_version = 1;

Canvas* RootCanvasOf(GameObject& object) {
    Canvas* root = nullptr;
    // The walk goes on to the top, so with nested canvases the outermost one wins; without a
    // canvas the result is null.
    for (GameObject* o = &object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}
}  // namespace

uint64_t RectTransform::Version() { return g_version; }

void RectTransform::Set(Vec2& field, Vec2 value) {
    // An equal value leaves the version alone, yet the object is still placed again.
    if (!(field == value)) ++g_version;
    field = value;
    Reapply();
}

void RectTransform::SetAnchorMin(Vec2 v) { Set(_anchorMin, v); }
void RectTransform::SetAnchorMax(Vec2 v) { Set(_anchorMax, v); }
void RectTransform::SetPivot(Vec2 v) { Set(_pivot, v); }
void RectTransform::SetSizeDelta(Vec2 v) { Set(_sizeDelta, v); }

Vec2 RectTransform::AnchoredPosition() const {
    Adopt();
    return _anchored;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    // Takes in a pending outside move first; otherwise the Adopt inside Apply would add that move
    // on top of the new value.
    Adopt();
    Set(_anchored, v);
}

// A move of the transform made by someone else since the last layout is taken into the anchored
// position, so the next layout keeps it.
void RectTransform::Adopt() const {
    // Before the first Apply there is no written position to compare with, so the transform's
    // starting place does not count as a move.
    if (!_hasWritten) return;
    const Vec3 local = transform().LocalPosition();
    if (local.x != _written.x || local.y != _written.y) {
        // If 10 was written and a tween has moved x to 14, the anchored x grows by 4. Updating
        // _written too keeps the same move from being added twice.
        _anchored = _anchored + Vec2{local.x - _written.x, local.y - _written.y};
        _written = local.XY();
    }
}

// The object's position follows a change at once, as far as the parent's current size allows.
void RectTransform::Reapply() {
    if (auto* c = gameObject().GetComponent<Canvas>(); c && c->IsRoot()) return;
    Apply(ParentSize(), ParentPivot());
}

Vec2 RectTransform::ParentSize() const {
    GameObject* p = gameObject().Parent();
    auto* rt = p ? p->GetComponent<RectTransform>() : nullptr;
    // Without a parent rectangle the size is zero, so the anchors add nothing and the rectangle's
    // size is its SizeDelta.
    return rt ? rt->Size() : Vec2{0, 0};
}

Vec2 RectTransform::ParentPivot() const {
    GameObject* p = gameObject().Parent();
    auto* rt = p ? p->GetComponent<RectTransform>() : nullptr;
    return rt ? rt->Pivot() : Vec2{0, 0};
}

Vec2 RectTransform::Size() const { return SizeIn(ParentSize()); }

RectTransform::Box RectTransform::LocalRect() const {
    const Vec2 s = Size();
    const Vec2 min{-_pivot.x * s.x, -_pivot.y * s.y};
    return {min, min + s};
}

void RectTransform::Apply(Vec2 parentSize, Vec2 parentPivot) {
    Adopt();
    const Vec2 lo{_anchorMin.x * parentSize.x, _anchorMin.y * parentSize.y};
    const Vec2 hi{_anchorMax.x * parentSize.x, _anchorMax.y * parentSize.y};
    const Vec2 parentMin{-parentPivot.x * parentSize.x, -parentPivot.y * parentSize.y};
    // Example: parent width 200 with pivot 0.5 starts at -100; anchors 0 to 0.5 span 0 to 100, and
    // the own pivot 0.5 picks 50 of that. With an anchored x of 10 the result is -100 + 0 + 50 +
    // 10 = -40.
    const float x = parentMin.x + lo.x + (hi.x - lo.x) * _pivot.x + _anchored.x;
    const float y = parentMin.y + lo.y + (hi.y - lo.y) * _pivot.y + _anchored.y;
    Transform& t = transform();
    t.SetLocalPosition({x, y, t.LocalPosition().z});
    _written = {x, y};
    _hasWritten = true;
}

RectTransform::Box RectTransform::ScreenRect() {
    Canvas* root = RootCanvasOf(gameObject());
    View view;
    if (root) {
        root->LayoutRoot();
        // Lay out the chain from just below the canvas down to this rectangle (the game asks for
        // screen places on every move: the chain's storage comes from the pool).
        PoolVector<RectTransform*> chain;
        for (GameObject* o = &gameObject(); o && o != &root->gameObject(); o = o->Parent())
            if (auto* rt = o->GetComponent<RectTransform>()) chain.push_back(rt);
        // These local positions must be set before LocalToWorld is read below, as the world matrix
        // builds on them.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Reapply();
        view = root->GetView();
    }
    const Box local = LocalRect();
    const Affine& m = transform().LocalToWorld();
    // The box starts inside out, so the first corner sets all its sides. All four corners are
    // needed because under rotation each of them can be the outermost.
    Box out{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (Vec2 corner : {local.min, local.max, Vec2{local.min.x, local.max.y}, Vec2{local.max.x, local.min.y}}) {
        const Vec2 p = view.ToPixel(m.Point({corner.x, corner.y, 0}));
        out.min = {std::fmin(out.min.x, p.x), std::fmin(out.min.y, p.y)};
        out.max = {std::fmax(out.max.x, p.x), std::fmax(out.max.y, p.y)};
    }
    return out;
}

bool RectTransform::Contains(Vec2 pixel) const {
    Canvas* root = RootCanvasOf(gameObject());
    if (!root) return false;
    const Vec3 w = root->GetView().ToWorld(pixel, 0);
    const Affine& m = transform().LocalToWorld();
    // Solve in the drawing plane: the x and y columns of the matrix.
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    // Inverts the 2x2 part of the matrix. With a scale of 2 on both axes det is 4, and a dx of 10
    // gives lx = 2 * 10 / 4 = 5.
    const float det = a * d - b * c;
    // A rectangle flattened to a line or point, such as one scaled to 0, has no inverse and
    // contains no pixel.
    if (std::fabs(det) < 1e-12f) return false;
    const float dx = w.x - m.t.x, dy = w.y - m.t.y;
    const float lx = (d * dx - b * dy) / det, ly = (-c * dx + a * dy) / det;
    const Box r = LocalRect();
    return lx >= r.min.x && lx <= r.max.x && ly >= r.min.y && ly <= r.max.y;
}

void RectTransform::Deserialize(const PrefabReader& r) {
    // The fields are written without passing through Set, so the change is counted here; the
    // object is not placed until a later Apply.
    ++g_version;
    r.Read(*this, Field{"anchorMin", &RectTransform::_anchorMin}, Field{"anchorMax", &RectTransform::_anchorMax},
           Field{"pivot", &RectTransform::_pivot}, Field{"anchoredPosition", &RectTransform::_anchored},
           Field{"sizeDelta", &RectTransform::_sizeDelta});
}

}  // namespace eng
