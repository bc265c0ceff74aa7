#pragma once
#include <vector>

#include "engine/app/ServiceRegistry.h"
#include "engine/assets/AssetHandle.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Lifetime.h"
#include "engine/pool/ObjectPool.h"
#include "node/INode.h"
#include "node/Node.h"

namespace eng {
class AssetLoader;
class GameObject;
}  // namespace eng

namespace game {

// The pool of balls and the board's cell records. Balls are made ahead (no ball is created or
// destroyed during play) under the root "[Node]" and found again by their instance id.
class NodeController : public eng::ObjectPool<Node>, public INode, public eng::IDisposable {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/Game/Node.prefab";

    explicit NodeController(eng::AssetLoader& vfs);
    ~NodeController() override;

    bool Equal(int x, int y, int value) override;
    bool IsEmpty(eng::Int2 crood) override;
    Node* GetNode(eng::Int2 crood) override;
    Node* GetNode(int x, int y) override;
    void SetNode(eng::Int2 crood, Node* node) override;
    void SetNode(int x, int y, Node* node) override;
    int GetValue(eng::Int2 crood) override;
    int GetValue(int x, int y) override;
    void SwapNode(int oldX, int oldY, int newX, int newY) override;
    void SetValue(eng::Int2 crood, int p, ENodeState nodeState) override;
    void SetValue(int x, int y, int p, ENodeState nodeState) override;
    void AddValue(int x, int y, int p) override;
    eng::Task<> PreLoad(int preloadCount, int threshold, int x, int y) override;
    void RentNode(ENodeState nodeState, int p, int x, int y, eng::Vec3 pos) override;
    Node* SimpleRentNode(int p, int x, int y, eng::Vec3 pos) override;
    void ReturnNode(int x, int y, Node* node) override;
    void ShuffleNode() override;
    void ResetNode(ENodeState state, int value, int x, int y) override;
    NodeData GetNodeData(int x, int y) override;
    size_t LiveNodeCount() const override { return _nodes.size(); }

    void Dispose() override;

protected:
    Node& CreateInstance() override;
    void OnBeforeReturn(Node& node) override;

private:
    // The record of a cell, or null off the grid.
    NodeData* Record(int x, int y);
    void AddDumpSections();

    eng::AssetLoader* _vfs;
    eng::AssetHandle _asset;
    eng::GameObject* _parent;
    eng::Guard _parentAlive;
    eng::PoolMap<int, Node*> _nodes;
    std::vector<NodeData> _matrix;  // [x, y] at x * _height + y
    int _width = 0;
    int _height = 0;
};

}  // namespace game
