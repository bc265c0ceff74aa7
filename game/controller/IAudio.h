#pragma once
#include "engine/task/Task.h"

namespace game {

// The game's sounds: pooled one-shots and the looping background track. Every play request is
// silent while the stored mute setting is on.
class IAudio {
public:
    virtual ~IAudio() = default;
    // Loads the source template, pre-creates `preloadCount` sources (`threshold` per frame) and the
    // start-up clips; the remaining clips load in the background after the task completes.
    virtual eng::Task<> PreLoad(int preloadCount, int threshold) = 0;
    // "game_connect{count}", count capped at 8.
    virtual void PlayConnect(int count) = 0;
    // "game_merge{count}".
    virtual void PlayMerge(int count) = 0;
    // The entry jingle, then the background loop.
    virtual void PlayGameEntry() = 0;
    virtual void PlayLevelBar() = 0;
    virtual void PlayPopUp() = 0;
    virtual void PlayPopClose() = 0;
    virtual void PlayUIClick() = 0;
    virtual void PlayPPFly() = 0;
    // Muting stops every sound; unmuting restarts the background loop.
    virtual void SetMute(bool mute) = 0;
};

}  // namespace game
