#pragma once
#include <array>
#include <cstdint>

namespace game {

// Everything about the player that is not tied to the board: sound and theme, the best value, the
// daily sign-in marker, the reward card's milestones, free prop uses and the reward-ball counter.
// Every change is on disk before the call returns.
class IGlobal {
public:
    virtual ~IGlobal() = default;

    virtual int64_t ZeroDay() const = 0;
    virtual bool Mute() const = 0;
    virtual bool Dark() const = 0;
    virtual int MaxValue() const = 0;
    virtual bool Progress1() const = 0;
    virtual bool Progress2() const = 0;
    virtual bool Progress3() const = 0;
    virtual bool Progress4() const = 0;
    virtual bool Progress5() const = 0;
    virtual bool PropDoubleNumCanUse() const = 0;
    virtual bool PropShuffleNumCanUse() const = 0;
    virtual bool PropFilterNumCanUse() const = 0;
    virtual bool PropMultipleNumCanUse() const = 0;

    virtual void SetMute(bool mute) = 0;
    virtual void SetTheme(bool dark) = 0;
    // Claims milestone 1 … 5 and grants its free prop use; any other index changes nothing.
    virtual void SetProgress(int idx) = 0;
    // True (and cleared) the first time only.
    virtual bool FirstEntryGame() = 0;
    virtual void SetMaxValue(int value) = 0;
    // Sets the sign-in marker to the coming local midnight.
    virtual void SetNextZeroDay() = 0;
    // Banners show until all five milestones are claimed.
    virtual bool ShowBanner() const = 0;
    virtual std::array<bool, 5> GetProgress() const = 0;
    // Spend a free use and raise "EPropNumRefresh"; callers check the can-use read first.
    virtual void UsePropShuffle() = 0;
    virtual void UsePropMultiple() = 0;
    virtual void UsePropFilter() = 0;
    virtual void UsePropDouble() = 0;
    // Whether more than three moves in a row brought no reward event.
    virtual bool CheckNonePPStep() const = 0;
    virtual bool AddNonePPStep() = 0;
    virtual void ClearPPStep() = 0;
};

}  // namespace game
