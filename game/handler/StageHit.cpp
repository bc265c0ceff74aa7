/*
 * Alternates between pulsing a group and waiting: the timer only queues a hit command, and the
 * search runs when OnHit is called.
 */
#include "handler/StageHit.h"

#include "handler/ICommand.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

namespace game {

namespace {
constexpr int IdleMs = 5000;
constexpr int PulseMs = 500;
constexpr eng::Vec3 PulseScale{0.1f, 0.1f, 0.1f};
}  // namespace

void StageHit::OnHit() {
    _hitCroods = _stageMatrix->GetHitCrood();
    if (!_hitCroods) return;
    for (eng::Int2 c : *_hitCroods) _stageNode->HitNode(c, PulseScale, PulseMs);
}

void StageHit::OnUnHit() {
    _timer.Dispose();
    if (!_hitCroods) return;
    for (eng::Int2 c : *_hitCroods) _stageNode->UnHitNode(c);
    // Reached with an empty set too, so the first call starts the countdown; after a failed search
    // no timer is started.
    _timer = eng::Timer::After(IdleMs, [this] { FireCommand(0); });
}

void StageHit::FireCommand(long) {
    if (_command) _command->AddHitCommand();
}

void StageHit::Dispose() {
    _timer.Dispose();
    _hitCroods = CroodSet();
    BaseHandler::Dispose();
}

}  // namespace game
