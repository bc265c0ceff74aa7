#pragma once
#include "engine/core/Math.h"

namespace game {

// Board-wide actions: building the board, the props, the input lock and the preview.
class IStage {
public:
    virtual ~IStage() = default;
    virtual int Row() const = 0;
    virtual int Column() const = 0;
    virtual void Init() = 0;
    virtual void UseShuffleProp() = 0;
    virtual void UseFilterProp() = 0;
    virtual void UseDoubleProp() = 0;
    virtual void UseMultipleProp() = 0;
    // Stops (and allows again) touch input and the game screen's buttons. Every running move or
    // prop holds the lock from its Lock() to its Unlock(); input opens only when the last holder
    // lets go, however their animations overlap, and no queued merge, fall or prop is still to run.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Whether a running command holds the board.
    virtual bool Busy() const = 0;
    // The ball a chain of `count` balls ending in `crood` would merge into.
    virtual void ShowPreview(eng::Int2 crood, int count) = 0;
    virtual void HidePreview() = 0;
    // Replays the level record onto the balls after a reset.
    virtual void Reset() = 0;
};

}  // namespace game
