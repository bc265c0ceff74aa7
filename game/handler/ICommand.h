#pragma once
#include "engine/core/Math.h"
#include "handler/CState.h"
#include "handler/Croods.h"

namespace game {

// The board's command queue. Every operation appends one record; none runs a handler directly.
class ICommand {
public:
    virtual ~ICommand() = default;
    virtual void AddTouchCommand(CState state, eng::Vec3 pos) = 0;
    virtual void AddConnectCommand(CState state, eng::Int2 crood) = 0;
    virtual void AddMergeCommand(Croods croods) = 0;
    virtual void AddFallCommand(Croods croods) = 0;
    virtual void AddShuffleCommand() = 0;
    virtual void AddFilterCommand(int filter) = 0;
    virtual void AddDoubleCommand() = 0;
    virtual void AddPostCommand(int len, int p, double score, eng::Int2 crood, bool isShowLevelPP) = 0;
    virtual void AddHitCommand() = 0;
    // Whether a merge, fall or prop waits in the queue: the board is not at rest until it has run.
    virtual bool BoardChangeQueued() const = 0;
};

}  // namespace game
