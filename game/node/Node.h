#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"
#include "node/ENodeState.h"
#include "node/NState.h"

namespace eng {
class SpriteRenderer;
class TextMesh;
}  // namespace eng

namespace game {

// One ball of the board: two backgrounds (one for each parity of value div 10), the reward
// overlay and the number label. It shows its value and kind and plays every animation a move
// needs; durations and delays are milliseconds. A busy flag per sort of animation drops a request
// of a sort that is already running on this ball.
class Node : public eng::Component {
public:
    int P() const { return _p; }
    // The colour of the background in use.
    eng::Color Color() const;
    ENodeState NodeState() const { return _nodeState; }
    // The busy flags (the dump's "flags").
    NState State() const { return _state; }

    void Show(int p);
    void Show(ENodeState nodeState, int p, int x, int y);
    void CheckStateShow();
    void RefreshState(ENodeState nodeState);
    // The pool calls this before the ball goes back into it.
    void OnBeforeReturn();

    void DoSelectTween(int duration);
    void DoUnselectTween(int duration);
    eng::Task<> DoMergeReturnTween(eng::Vec3 targetPos, eng::Vec3 targetScale, int duration);
    void DoMergeTween(eng::Vec3 targetScale, int duration);
    void DoFallRentTween(eng::Vec3 targetScale, int duration);
    void DoFallMoveTween(eng::Vec3 targetPos, int duration);
    void DoShuffleMoveTween(eng::Vec3 targetPos, eng::Vec3 targetScale, int delay, int duration);
    eng::Task<> DoFilterReturnTween(eng::Vec3 targetScale, int duration);
    void DoDoubleTween(int p, eng::Vec3 targetRotation, int duration);
    void DoResetTween(int p);
    void DoHitTween(eng::Vec3 targetScale, int duration);
    void DoUnHitTween();

    // Reads the references "bkg1", "bkg2", "ppBall" and "text" of the node asset.
    void Deserialize(const eng::PrefabReader& reader) override;

    int X = 0;
    int Y = 0;

private:
    // Sets `flag` unless it is set already; false means the request is dropped.
    bool Enter(NState flag);
    void Leave(NState flag, uint32_t generation);
    void Draw(int p);
    eng::Task<> LeaveAfter(NState flag, int duration);
    eng::Task<> ShuffleRoutine(eng::Vec3 targetPos, eng::Vec3 targetScale, int delay, int duration);
    // Half a turn, the new label, the other half.
    eng::Task<> TurnRoutine(int p, int half);

    eng::SpriteRenderer* _bkg1 = nullptr;
    eng::SpriteRenderer* _bkg2 = nullptr;
    eng::SpriteRenderer* _ppBall = nullptr;
    eng::TextMesh* _text = nullptr;
    NState _state = NState::None;
    eng::Tween _hitTween;
    int _p = 0;
    eng::Tween _selectTween;
    eng::Tween _unSelectTween;
    ENodeState _nodeState = ENodeState::ENormal;
    // Counts the ball's returns to the pool, so an animation of an earlier life leaves its flags be.
    uint32_t _generation = 0;
};

}  // namespace game
