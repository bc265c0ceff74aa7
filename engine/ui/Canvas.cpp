/*
 * Keeps a registry of live canvases, sizes and places the roots, lays out the rectangles below
 * them and draws their graphics. LayoutAll goes through the registry and calls Layout on active
 * roots, where a stamp of version counters decides whether the rectangles need another pass.
 * Drawing uses a flat node list that Rebuild renews when the scene's structure version moves, so
 * hierarchy changes must raise that version to be seen. Nested canvases take their camera and
 * plane from the outermost canvas.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/PrefabReader.h"
#include "engine/core/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Immortal.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {
std::vector<Canvas*>& Registry() { return Immortal<std::vector<Canvas*>>(); }
uint64_t g_sequence = 0;
}  // namespace

Canvas::Canvas() : _sequence(++g_sequence) { Registry().push_back(this); }

Canvas::~Canvas() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

Camera* Canvas::RenderCamera() const { return _camera.get(); }

void Canvas::SetRenderCamera(Camera* camera) { _camera = camera; }

void Canvas::SetSortingLayer(std::string name) {
    // The index is looked up before the name is moved from.
    _sortingLayerIndex = SortingLayers::Index(name);
    _sortingLayer = std::move(name);
}

void Canvas::SetReferenceResolution(Vec2 r) {
    // A side below 1 leaves the old value in place, which keeps the divisions in ScaleFactor away
    // from zero.
    if (r.x >= 1 && r.y >= 1) _reference = r;
}

float Canvas::ScaleFactor() const {
    const Int2 screen = Platform::ScreenSize();
    // Raising the screen size to at least 1 keeps the logarithm finite for an empty window. A 2160
    // x 1920 screen against 1080 x 1920 gives w = 1 and h = 0; with a match of 0.5 the scale is
    // 2^0.5, about 1.41.
    const float w = std::log2(std::max(screen.x, 1) / _reference.x);
    const float h = std::log2(std::max(screen.y, 1) / _reference.y);
    return std::exp2(Lerp(w, h, _match));
}

Vec2 Canvas::CanvasSize() const {
    const Int2 screen = Platform::ScreenSize();
    const float s = ScaleFactor();
    return {screen.x / s, screen.y / s};
}

bool Canvas::IsRoot() const {
    // The walk up the parents is repeated only after the structure version has moved.
    if (_rootAt != GameObject::StructureVersion()) {
        _root = true;
        for (GameObject* p = gameObject().Parent(); p && _root; p = p->Parent())
            if (p->GetComponent<Canvas>()) _root = false;
        _rootAt = GameObject::StructureVersion();
    }
    return _root;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    // No early exit: the last canvas met on the way up, the outermost, wins.
    for (GameObject* p = gameObject().Parent(); p; p = p->Parent())
        if (auto* c = p->GetComponent<Canvas>()) root = c;
    return root;
}

bool Canvas::IsSortingRoot() const { return _overrideSorting || IsRoot(); }

Camera* Canvas::DrawingCamera() { return RootCanvas()->RenderCamera(); }

View Canvas::GetView() {
    if (Camera* cam = DrawingCamera()) return cam->GetView();
    View v;
    // Without a camera one world unit is one pixel, so a 1080 x 1920 screen is centred on (540,
    // 960).
    v.screen = Platform::ScreenSize();
    v.center = {v.screen.x * 0.5f, v.screen.y * 0.5f};
    v.pixelsPerUnit = 1;
    return v;
}

float Canvas::PlaneZ() {
    Camera* cam = DrawingCamera();
    return cam ? cam->transform().Position().z + RootCanvas()->_planeDistance : 0;
}

void Canvas::Awake() {
    if (!gameObject().GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    if (IsRoot()) LayoutRoot();
}

// Puts a root canvas in front of its camera (or over the screen) at the scale that maps canvas
// units to pixels.
void Canvas::LayoutRoot() {
    if (!IsRoot()) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    // Anchors and pivot sit in the middle because the position set below is the centre of the
    // view.
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(CanvasSize());
    const View view = GetView();
    // At scale 2 and 100 pixels per world unit, one canvas unit is 0.02 world units.
    const float worldPerUnit = ScaleFactor() / view.pixelsPerUnit;
    Transform& t = transform();
    if (Camera* c = RenderCamera()) {
        const Vec3 p = c->transform().Position();
        t.SetPosition({p.x, p.y, p.z + _planeDistance});
    } else {
        t.SetPosition({view.center.x, view.center.y, 0});
    }
    t.SetLocalEulerAngles({0, 0, 0});
    const Transform* parent = t.Parent();
    // Dividing by the parent's scale cancels it: 0.02 under a parent scaled by 2 becomes a local
    // 0.01. A parent scale near zero counts as 1 to avoid a huge or infinite result.
    const Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
    auto safe = [](float s) { return std::fabs(s) > 1e-6f ? s : 1.f; };
    t.SetLocalScale({worldPerUnit / safe(ps.x), worldPerUnit / safe(ps.y), worldPerUnit / safe(ps.z)});
}

Canvas::LayoutStamp Canvas::LayoutStamp::Now() {
    return {GameObject::StructureVersion(), RectTransform::Version(), Transform::PositionsVersion()};
}

void Canvas::Layout() {
    // Runs before the stamp is compared, so a new screen size or a moved camera is followed even
    // when no rectangle has changed.
    LayoutRoot();
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt || LayoutStamp::Now() == _laidOut) return;
    LayoutChildren(gameObject(), rt->SizeDelta(), rt->Pivot());
    ++_layouts;
    // Taken after the layout, whose own moves are its result, not a change to follow.
    _laidOut = LayoutStamp::Now();
}

void Canvas::LayoutChildren(GameObject& object, Vec2 size, Vec2 pivot) {
    for (size_t i = 0; i < object.Children().size(); ++i) {
        GameObject& child = *object.Children()[i];
        if (!child.ActiveSelf() || child.Destroyed()) continue;
        if (auto* rt = child.GetComponent<RectTransform>()) {
            rt->Apply(size, pivot);
            // The child's resolved size becomes the parent size one level down, so parents must be
            // applied before their children.
            LayoutChildren(child, rt->SizeIn(size), rt->Pivot());
        } else {
            LayoutChildren(child, {0, 0}, {0, 0});
        }
    }
}

void Canvas::LayoutAll() {
    for (size_t i = 0; i < Registry().size(); ++i) {
        Canvas* c = Registry()[i];
        // Nested canvases are skipped here because LayoutChildren descends through them from their
        // root, even when they override sorting.
        if (c->ActiveAndEnabled() && c->IsRoot()) c->Layout();
    }
}

void Canvas::Rebuild() {
    if (_nodesVersion == GameObject::StructureVersion()) return;
    _nodes.clear();
    // Enabled flags are not stored in the nodes; they are read during each walk.
    Collect(gameObject(), 0, true);
    _nodesVersion = GameObject::StructureVersion();
}

void Canvas::Collect(GameObject& object, int depth, bool isSelf) {
    if (!object.ActiveSelf() || object.Destroyed()) return;
    if (!isSelf)
        if (auto* c = object.GetComponent<Canvas>(); c && c->_overrideSorting) return;  // drawn on its own
    auto* graphic = object.GetComponent<Graphic>();
    auto* group = object.GetComponent<CanvasGroup>();
    // Added before the children, so a parent is drawn beneath them. Group and graphic share one
    // node, which lets a group affect the graphic on its own object; the depth tells
    // ForEachGraphic when a group's subtree has ended.
    if (graphic || group) _nodes.push_back(Node{graphic, group, depth});
    for (size_t i = 0; i < object.Children().size(); ++i) Collect(*object.Children()[i], depth + 1, false);
}

void Canvas::InheritedGroups(float& alpha, bool& blocks, bool& interactable) const {
    for (GameObject* p = gameObject().Parent(); p; p = p->Parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->Enabled()) {
            // Multiplies into what the caller passed: two groups at 0.5 turn 1 into 0.25.
            alpha *= g->Alpha();
            blocks = blocks && g->BlocksRaycasts();
            interactable = interactable && g->Interactable();
        }
}

void Canvas::Draw(DrawContext& context) {
    ForEachGraphic([&](const Entry& e) {
        if (e.graphic->Enabled() && e.alpha > 0) e.graphic->Draw(context, e.alpha);
    });
}

void Canvas::Deserialize(const PrefabReader& r) {
    r.Read(*this, Field{"renderCamera", &Canvas::_camera},
           Setter{"sortingLayer", &Canvas::_sortingLayer, &Canvas::SetSortingLayer},
           Field{"sortingOrder", &Canvas::_sortingOrder}, Field{"overrideSorting", &Canvas::_overrideSorting},
           Setter{"referenceResolution", &Canvas::_reference, &Canvas::SetReferenceResolution},
           Setter{"matchWidthOrHeight", &Canvas::_match, &Canvas::SetMatchWidthOrHeight},
           Field{"planeDistance", &Canvas::_planeDistance});
}

}  // namespace eng
