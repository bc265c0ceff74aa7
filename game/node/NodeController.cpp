/*
 * Keeps the board in two tables: _matrix has the value, kind and ball id of each cell, and _nodes
 * maps the id of each rented ball to the ball. A cell's ball is found by taking the id from its
 * record and looking it up in _nodes, so an id missing there means the cell has no ball. PreLoad
 * sizes the grid and loads the asset, so it has to come before any rent. Renting writes both
 * tables, while SetValue and AddValue change the record alone and leave the ball's label as it is.
 */
#include "node/NodeController.h"

#include <algorithm>
#include <utility>

#include "core/ConstGame.h"
#include "engine/scene/AssetError.h"
#include "engine/assets/AssetLoader.h"
#include "engine/scene/ComponentTypes.h"
#include "engine/runner/Dump.h"
#include "engine/scene/GameObject.h"

namespace game {

NodeController::NodeController(eng::AssetLoader& vfs)
    : _vfs(&vfs), _parent(&eng::GameObject::Create("[Node]")), _parentAlive(_parent->GetGuard()) {
    eng::ComponentTypes::Register<Node>("Node");
    AddDumpSections();
}

NodeController::~NodeController() { Dispose(); }

void NodeController::AddDumpSections() {
    eng::Dump::AddSection("board", [this] {
        eng::Json values = eng::Json::array(), kinds = eng::Json::array();
        // The dump goes row by row although _matrix is stored column by column: on a grid 5 wide,
        // cell (2, 1) is entry 7 of the list.
        for (int y = 0; y < _height; ++y)
            for (int x = 0; x < _width; ++x) {
                const NodeData& d = *Record(x, y);
                values.push_back(d.P);
                kinds.push_back(int(d.NodeState));
            }
        return eng::Json{{"values", values}, {"kinds", kinds}};
    });
    eng::Dump::AddSection("nodes", [this] {
        std::vector<const Node*> live;
        for (auto& [id, node] : _nodes) live.push_back(node);
        // Cell order, so two dumps of the same board read the same.
        std::sort(live.begin(), live.end(),
                  [](const Node* a, const Node* b) { return std::pair(a->Y, a->X) < std::pair(b->Y, b->X); });
        eng::Json list = eng::Json::array();
        for (const Node* n : live)
            list.push_back({{"x", n->X}, {"y", n->Y}, {"p", n->P()}, {"kind", int(n->NodeState())},
                            {"flags", int(n->State())}});
        return list;
    });
}

NodeData* NodeController::Record(int x, int y) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return nullptr;
    // With a height of 8, cell (2, 3) is entry 2 * 8 + 3 = 19. Without the range check a `y` of 8
    // would land in the next column.
    return &_matrix[size_t(x) * size_t(_height) + size_t(y)];
}

// Off the grid GetValue gives ErrorValue, so this is true there only when `value` is ErrorValue
// itself.
bool NodeController::Equal(int x, int y, int value) { return GetValue(x, y) == value; }

bool NodeController::IsEmpty(eng::Int2 crood) {
    const NodeData* d = Record(crood.x, crood.y);
    return d && _nodes.count(d->InstanceID) > 0;
}

Node* NodeController::GetNode(eng::Int2 crood) { return GetNode(crood.x, crood.y); }

Node* NodeController::GetNode(int x, int y) {
    const NodeData* d = Record(x, y);
    if (!d) return nullptr;
    auto it = _nodes.find(d->InstanceID);
    return it == _nodes.end() ? nullptr : it->second;
}

void NodeController::SetNode(eng::Int2 crood, Node* node) { SetNode(crood.x, crood.y, node); }

void NodeController::SetNode(int x, int y, Node* node) {
    NodeData* d = Record(x, y);
    if (!d || !node) return;
    d->P = node->P();
    d->InstanceID = node->gameObject().InstanceID();
}

int NodeController::GetValue(eng::Int2 crood) { return GetValue(crood.x, crood.y); }

int NodeController::GetValue(int x, int y) {
    const NodeData* d = Record(x, y);
    return d ? d->P : ConstGame::ErrorValue;
}

void NodeController::SwapNode(int oldX, int oldY, int newX, int newY) {
    NodeData* a = Record(oldX, oldY);
    NodeData* b = Record(newX, newY);
    // Only the records trade places; the balls' own X, Y and positions are not touched here.
    if (a && b) std::swap(*a, *b);
}

void NodeController::SetValue(eng::Int2 crood, int p, ENodeState nodeState) { SetValue(crood.x, crood.y, p, nodeState); }

void NodeController::SetValue(int x, int y, int p, ENodeState nodeState) {
    if (NodeData* d = Record(x, y)) {
        d->P = p;
        d->NodeState = nodeState;
    }
}

void NodeController::AddValue(int x, int y, int p) {
    // A value past the label table has no label; the double stops at the largest one.
    if (NodeData* d = Record(x, y)) d->P = std::min(d->P + p, std::max(d->P, ConstGame::MaxLabelledValue));
}

eng::Task<> NodeController::PreLoad(int preloadCount, int threshold, int x, int y) {
    // A negative size becomes an empty grid, on which Record gives null for each cell.
    _width = std::max(0, x);
    _height = std::max(0, y);
    _matrix.assign(size_t(_width) * size_t(_height), NodeData{});
    _nodes.clear();
    _nodes.reserve(size_t(preloadCount));
    _asset = co_await _vfs->LoadAsync(AssetKey);
    co_await PreloadAsync(preloadCount, threshold);
}

Node& NodeController::CreateInstance() {
    return _asset.InstantiateRoot<Node>(_parent, "Node");
}

void NodeController::OnBeforeReturn(Node& node) {
    node.transform().SetPosition({0, 0, 0});
    // The ball's own reset restores the scale only when a pulse is running, so a ball shrunk by a
    // merge gets its full size back here.
    node.transform().SetLocalScale(eng::Vec3::One());
    node.OnBeforeReturn();
    eng::ObjectPool<Node>::OnBeforeReturn(node);
}

// A ball the record named before stays in _nodes, out of the pool, until its own ReturnNode; the
// new id just takes over the record.
void NodeController::RentNode(ENodeState nodeState, int p, int x, int y, eng::Vec3 pos) {
    NodeData* d = Record(x, y);
    if (!d) return;
    Node& node = Rent();
    int id = node.gameObject().InstanceID();
    node.Show(nodeState, p, x, y);
    _nodes[id] = &node;
    *d = NodeData(nodeState, p, id);
    node.transform().SetPosition({pos.x, pos.y, ConstGame::NodeDepth});
}

// Makes an ordinary ball and hands it back so the caller can go on with it; null off the grid,
// where nothing is rented.
Node* NodeController::SimpleRentNode(int p, int x, int y, eng::Vec3 pos) {
    NodeData* d = Record(x, y);
    if (!d) return nullptr;
    Node& node = Rent();
    node.Show(ENodeState::ENormal, p, x, y);
    int id = node.gameObject().InstanceID();
    _nodes[id] = &node;
    *d = NodeData(node.NodeState(), p, id);
    node.transform().SetPosition({pos.x, pos.y, ConstGame::NodeDepth});
    return &node;
}

void NodeController::ReturnNode(int x, int y, Node* node) {
    if (!node) return;
    int id = node->gameObject().InstanceID();
    Return(*node);
    _nodes.erase(id);
    // Only the ball's own record is cleared: a cell that has a new ball by now keeps it.
    NodeData* d = Record(x, y);
    // If ball 7 has left this cell and ball 9 has been rented into it, returning 7 finds id 9 here
    // and leaves the record alone.
    if (d && d->InstanceID == id) *d = NodeData(ENodeState::ENormal, 0, 0);
}

// The balls must carry their new X and Y before this runs. A cell that no ball names keeps its old
// record.
void NodeController::ShuffleNode() {
    for (auto& [id, node] : _nodes)
        if (NodeData* d = Record(node->X, node->Y)) *d = NodeData(node->NodeState(), node->P(), id);
}

void NodeController::ResetNode(ENodeState state, int value, int x, int y) {
    NodeData* d = Record(x, y);
    if (!d) return;
    // The record changes at once but the label only halfway through the turn, so GetValue gives
    // the new value before the ball shows it.
    d->P = value;
    d->NodeState = state;
    if (Node* node = GetNode(x, y)) {
        // The ball takes the reset kind at once: the link rule reads the ball's own kind, so a
        // stale reward overlay would otherwise keep linking with anything.
        node->RefreshState(state);
        node->DoResetTween(value);
    }
}

// Hands out a copy, and a default record off the grid, so callers have no null to check.
NodeData NodeController::GetNodeData(int x, int y) {
    const NodeData* d = Record(x, y);
    return d ? *d : NodeData{};
}

void NodeController::Dispose() {
    if (!_vfs) return;
    // Both sections capture `this`, so they must be gone before the controller is.
    eng::Dump::RemoveSection("board");
    eng::Dump::RemoveSection("nodes");
    DisposePool();
    _nodes.clear();
    _asset.Release();
    _vfs = nullptr;
    if (_parentAlive.Alive()) eng::GameObject::Destroy(*_parent);
    _parent = nullptr;
}

}  // namespace game
