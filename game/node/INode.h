#pragma once
#include <cstddef>

#include "engine/core/Math.h"
#include "engine/task/Task.h"
#include "node/ENodeState.h"
#include "node/NodeData.h"

namespace game {

class Node;

// The node pool and the board's cell records (value, kind, ball), by cell coordinates.
class INode {
public:
    virtual ~INode() = default;
    virtual bool Equal(int x, int y, int value) = 0;
    // True when the cell holds a ball.
    virtual bool IsEmpty(eng::Int2 crood) = 0;
    virtual Node* GetNode(eng::Int2 crood) = 0;
    virtual Node* GetNode(int x, int y) = 0;
    // The record takes the ball's value and id; its kind stays.
    virtual void SetNode(eng::Int2 crood, Node* node) = 0;
    virtual void SetNode(int x, int y, Node* node) = 0;
    virtual int GetValue(eng::Int2 crood) = 0;
    virtual int GetValue(int x, int y) = 0;
    // Exchanges the two whole records.
    virtual void SwapNode(int oldX, int oldY, int newX, int newY) = 0;
    virtual void SetValue(eng::Int2 crood, int p, ENodeState nodeState) = 0;
    virtual void SetValue(int x, int y, int p, ENodeState nodeState) = 0;
    virtual void AddValue(int x, int y, int p) = 0;
    // The x × y grid, the node asset and `preloadCount` pooled balls, `threshold` made per frame.
    virtual eng::Task<> PreLoad(int preloadCount, int threshold, int x, int y) = 0;
    virtual void RentNode(ENodeState nodeState, int p, int x, int y, eng::Vec3 pos) = 0;
    virtual Node* SimpleRentNode(int p, int x, int y, eng::Vec3 pos) = 0;
    virtual void ReturnNode(int x, int y, Node* node) = 0;
    // Rebuilds the records from the balls' own X and Y after a shuffle.
    virtual void ShuffleNode() = 0;
    virtual void ResetNode(ENodeState state, int value, int x, int y) = 0;
    virtual NodeData GetNodeData(int x, int y) = 0;
    // How many balls are out of the pool: on the board or on their way off it.
    virtual size_t LiveNodeCount() const = 0;
};

}  // namespace game
