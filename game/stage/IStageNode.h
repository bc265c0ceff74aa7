#pragma once
#include "engine/core/Math.h"
#include "engine/task/Task.h"
#include "node/ENodeState.h"

namespace game {

class Node;

// The balls and their animations. Durations and delays are milliseconds. An operation on a cell
// without a ball does nothing.
class IStageNode {
public:
    virtual ~IStageNode() = default;
    virtual bool IsEmpty(eng::Int2 crood) = 0;
    virtual Node* GetNode(eng::Vec2 pos) = 0;
    virtual Node* GetNode(eng::Int2 crood) = 0;
    virtual Node* GetNode(int x, int y) = 0;
    // 2 to the power of the ball's value; the cell must hold a ball.
    virtual double GetScore(eng::Int2 crood) = 0;
    // The ball's colour, grey for a cell without one.
    virtual eng::Color GetColor(eng::Int2 crood) = 0;
    virtual void SelectNode(eng::Int2 crood, int duration) = 0;
    virtual void UnselectNode(eng::Int2 crood, int duration) = 0;
    // Fire-and-forget: the ball flies into the merged one and leaves the board.
    virtual void MergeReturnNode(eng::Int2 crood, eng::Vec3 targetPos, eng::Vec3 targetScale, int duration) = 0;
    // The landing ball takes value `p`; completes after `delay` + `duration`.
    virtual eng::Task<> MergeNode(int p, eng::Int2 crood, eng::Vec3 targetScale, int delay, int duration) = 0;
    // A new ball of kind `state` enters (x, y); `targetPos` is the punch of its arrival scale.
    virtual void FallRentNode(ENodeState state, int p, int x, int y, eng::Vec3 targetPos, int duration) = 0;
    virtual void FallMoveNode(int oldX, int oldY, int newX, int newY, int duration) = 0;
    // Fire-and-forget: the ball shrinks away and leaves the board.
    virtual void FilterReturnNode(eng::Int2 crood, eng::Vec3 targetScale, int duration) = 0;
    virtual void DoubleNode(int p, eng::Vec3 targetRotation, int duration) = 0;
    // Moves the ball and its X, Y; the cell records follow only with ShuffleNode().
    virtual void ShuffleMoveNode(int oldX, int oldY, int newX, int newY, int delay, int duration) = 0;
    virtual void ShuffleNode() = 0;
    virtual void HitNode(eng::Int2 crood, eng::Vec3 targetScale, int duration) = 0;
    virtual void UnHitNode(eng::Int2 crood) = 0;
};

}  // namespace game
