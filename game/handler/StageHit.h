#pragma once
#include <optional>

#include "engine/task/Scheduler.h"
#include "handler/HitHandler.h"
#include "stage/CroodSet.h"

namespace game {

// The idle hint: one linkable group pulses after 5 seconds without a command, and at every game
// start. Any other command stops it.
class StageHit : public HitHandler {
public:
    void OnHit() override;
    void OnUnHit() override;
    void Dispose() override;

private:
    void FireCommand(long time);

    // The group shown or last shown; nothing once a search found no group (dormant).
    std::optional<CroodSet> _hitCroods = CroodSet();
    eng::Subscription _timer;
};

}  // namespace game
