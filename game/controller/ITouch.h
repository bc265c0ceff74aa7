#pragma once

namespace game {

// Touch input of the board: the primary pointer sampled every frame into touch commands.
class ITouch {
public:
    virtual ~ITouch() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Whether sampling is off right now (the dump's "locked").
    virtual bool IsLocked() const = 0;
};

}  // namespace game
