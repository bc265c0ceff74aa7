/*
 * Draws one ball and plays its animations as tweens, most of them covered by a busy flag for their
 * duration. Such an animation enters its flag, starts the tween and leaves the flag to a coroutine
 * that waits and takes it off. _state holds the flags, and _generation is copied before each wait,
 * so a coroutine that outlasts the ball's return to the pool does not touch its next life. The
 * hint pulse has no end of its own, so several animations stop it through DoUnHitTween before they
 * start.
 */
#include "node/Node.h"

#include <algorithm>

#include "core/ConstGame.h"
#include "core/Utils.h"
#include "engine/scene/PrefabReader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Scheduler.h"
#include "node/NodeExtend.h"

namespace game {

namespace {

float Seconds(int ms) { return float(ms / 1000.0); }

// The punches of the ball animations swing out once and come straight back.
constexpr int PunchVibrato = 1;
constexpr float PunchElasticity = 0;

}  // namespace

// Draw leaves exactly one background enabled, and that one carries the ball's colour.
eng::Color Node::Color() const { return _bkg1->Enabled() ? _bkg1->Color() : _bkg2->Color(); }

void Node::Deserialize(const eng::PrefabReader& reader) {
    using eng::Required;
    reader.Read(*this, Required("bkg1", &Node::_bkg1), Required("bkg2", &Node::_bkg2),
                Required("ppBall", &Node::_ppBall), Required("text", &Node::_text));
}

// Changes the value alone; the cell and the kind stay as they were.
void Node::Show(int p) {
    _p = p;
    Draw(p);
    CheckStateShow();
}

void Node::Show(ENodeState nodeState, int p, int x, int y) {
    _p = p;
    X = x;
    Y = y;
    _nodeState = nodeState;
    CheckStateShow();
    Draw(p);
}

void Node::CheckStateShow() { _ppBall->gameObject().SetActive(_nodeState == ENodeState::EPPBall); }

void Node::RefreshState(ENodeState nodeState) {
    _nodeState = nodeState;
    CheckStateShow();
}

void Node::OnBeforeReturn() {
    // A pulse or a scale still running would otherwise carry over to the ball's next cell.
    DoUnHitTween();
    _selectTween.Kill();
    _unSelectTween.Kill();
    ++_generation;
    // The flags are cleared only after DoUnHitTween, which looks for Hit in _state and would
    // otherwise leave the pulse running.
    _state = NState::None;
    _nodeState = ENodeState::ENormal;
    transform().SetPosition({0, 0, 0});
    transform().SetLocalEulerAngles({0, 0, 0});
}

void Node::Draw(int p) {
    std::string label = Utils::ConvertNodeString(p);
    _text->SetFontSize(Utils::ConvertNodeFontSize(label));
    _text->SetText(std::move(label));
    eng::Color color = Utils::ConvertNodeColor(p);
    // Whole tens alternate: 0 to 9 use _bkg1, 10 to 19 use _bkg2, and 25 / 10 = 2 is even, so 25
    // is back on _bkg1.
    bool second = (p / 10) % 2 != 0;
    eng::SpriteRenderer* shown = second ? _bkg2 : _bkg1;
    eng::SpriteRenderer* hidden = second ? _bkg1 : _bkg2;
    shown->SetColor(color);
    hidden->SetEnabled(false);
    shown->SetEnabled(true);
}

bool Node::Enter(NState flag) {
    if (NodeExtend::Equal(_state, flag)) return false;
    NodeExtend::Add(_state, flag);
    return true;
}

void Node::Leave(NState flag, uint32_t generation) {
    // A ball that went back to the pool meanwhile has had its flags cleared already; its next
    // life's flags are not this animation's to clear.
    if (generation == _generation) NodeExtend::Remove(_state, flag);
}

void Node::DoSelectTween(int duration) {
    DoUnHitTween();
    if (!Enter(NState::Select)) return;
    // Both tweens drive the scale, so a shrink still under way would pull against the growth.
    _unSelectTween.Kill();
    _selectTween = eng::Tweens::DoScale(transform(), 1.12f, Seconds(duration));
    LeaveAfter(NState::Select, duration).Forget();
}

// Asks for no flag, so it runs even while the growth it cancels still holds Select.
void Node::DoUnselectTween(int duration) {
    _selectTween.Kill();
    _unSelectTween = eng::Tweens::DoScale(transform(), 1.f, Seconds(duration));
}

// A caller can await the arrival: the task ends after `duration`, or at once when Merge is already
// set and the request is dropped.
eng::Task<> Node::DoMergeReturnTween(eng::Vec3 targetPos, eng::Vec3 targetScale, int duration) {
    if (!Enter(NState::Merge)) co_return;
    uint32_t generation = _generation;
    eng::Tweens::DoLocalMove(transform(), targetPos, Seconds(duration)).SetEase(eng::Ease::InSine);
    eng::Tweens::DoScale(transform(), targetScale, Seconds(duration)).SetEase(eng::Ease::InSine);
    co_await eng::Delay(duration, GetGuard());
    Leave(NState::Merge, generation);
}

void Node::DoMergeTween(eng::Vec3 targetScale, int duration) {
    // The growth of a selection would otherwise compete with the merge for the scale.
    if (NodeExtend::Equal(_state, NState::Select)) _selectTween.Kill();
    if (!Enter(NState::Merge)) return;
    eng::Tweens::DoScale(transform(), targetScale, Seconds(duration));
    LeaveAfter(NState::Merge, duration).Forget();
}

void Node::DoFallRentTween(eng::Vec3 targetScale, int duration) {
    if (!Enter(NState::Fall)) return;
    // The punch has to start from full size, whatever scale an earlier animation left.
    transform().SetLocalScale(eng::Vec3::One());
    eng::Tweens::DoPunchScale(transform(), targetScale, Seconds(duration), PunchVibrato, PunchElasticity);
    LeaveAfter(NState::Fall, duration).Forget();
}

void Node::DoFallMoveTween(eng::Vec3 targetPos, int duration) {
    if (!Enter(NState::Fall)) return;
    eng::Tweens::DoLocalMove(transform(), targetPos, Seconds(duration)).SetEase(eng::Ease::OutBounce);
    LeaveAfter(NState::Fall, duration).Forget();
}

void Node::DoShuffleMoveTween(eng::Vec3 targetPos, eng::Vec3 targetScale, int delay, int duration) {
    DoUnHitTween();
    if (!Enter(NState::Shuffle)) return;
    ShuffleRoutine(targetPos, targetScale, delay, duration).Forget();
}

// `delay` is the length of the move, not a pause before it. With 300 and 200 the ball slides for
// 300 ms, punches for 200 ms and holds Shuffle for all 500.
eng::Task<> Node::ShuffleRoutine(eng::Vec3 targetPos, eng::Vec3 targetScale, int delay, int duration) {
    uint32_t generation = _generation;
    eng::Tweens::DoLocalMove(transform(), targetPos, Seconds(delay));
    co_await eng::Delay(delay, GetGuard());
    // The ball may have gone back to the pool during the move; the punch would then play on its
    // next life.
    if (generation != _generation) co_return;
    eng::Tweens::DoPunchScale(transform(), targetScale, Seconds(duration), PunchVibrato, PunchElasticity);
    co_await eng::Delay(duration, GetGuard());
    Leave(NState::Shuffle, generation);
}

eng::Task<> Node::DoFilterReturnTween(eng::Vec3 targetScale, int duration) {
    DoUnHitTween();
    if (!Enter(NState::Filter)) co_return;
    uint32_t generation = _generation;
    eng::Tweens::DoScale(transform(), targetScale, Seconds(duration));
    co_await eng::Delay(duration, GetGuard());
    Leave(NState::Filter, generation);
}

// `p` is an amount to add, not the new value: below the ceiling, a ball of 3 with `p` 2 turns into
// 5.
void Node::DoDoubleTween(int p, eng::Vec3 targetRotation, int duration) {
    DoUnHitTween();
    if (!Enter(NState::Double)) return;
    eng::Tweens::DoPunchRotation(transform(), targetRotation, Seconds(duration), PunchVibrato, PunchElasticity);
    // The label the table can still write is the ceiling; a bigger value has no label to show.
    TurnRoutine(std::min(_p + p, ConstGame::MaxLabelledValue), duration / 2).Forget();
}

// Here `p` is the new value itself. The 165 ms passed on is half of the 0.33 s turn.
void Node::DoResetTween(int p) {
    DoUnHitTween();
    if (!Enter(NState::Double)) return;
    eng::Tweens::DoPunchRotation(transform(), {0, 90, 0}, 0.33f, PunchVibrato, PunchElasticity);
    TurnRoutine(p, 165).Forget();
}

// The caller must have entered Double, which is taken off here after both halves. An odd duration
// is cut by the halving: 335 / 2 is 167, so the flag lasts 334 ms.
eng::Task<> Node::TurnRoutine(int p, int half) {
    uint32_t generation = _generation;
    co_await eng::Delay(half, GetGuard());
    // Without this check a returned ball would get the old label drawn over its new value.
    if (generation != _generation) co_return;
    Show(p);
    co_await eng::Delay(half, GetGuard());
    Leave(NState::Double, generation);
}

void Node::DoHitTween(eng::Vec3 targetScale, int duration) {
    if (!Enter(NState::Hit)) return;
    _hitTween = eng::Tweens::DoPunchScale(transform(), targetScale, Seconds(duration), PunchVibrato, PunchElasticity);
    // The pulse repeats, so unlike the other animations it gets no LeaveAfter.
    _hitTween.SetLoops(-1);
}

void Node::DoUnHitTween() {
    // Callers use this without knowing whether a pulse runs; the early exit keeps the scale of a
    // ball that is not pulsing from jumping to one.
    if (!NodeExtend::Equal(_state, NState::Hit)) return;
    transform().SetLocalScale(eng::Vec3::One());
    _hitTween.Kill();
    NodeExtend::Remove(_state, NState::Hit);
}

eng::Task<> Node::LeaveAfter(NState flag, int duration) {
    uint32_t generation = _generation;
    co_await eng::Delay(duration, GetGuard());
    Leave(flag, generation);
}

}  // namespace game
