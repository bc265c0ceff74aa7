#pragma once
#include "engine/core/Math.h"
#include "ui/IUI.h"

namespace game {

// The game screen over the board: its buttons' lock, the preview ball of the chain being dragged,
// the level display and the world positions of the level bar's parts.
class IGameUI : public IUI {
public:
    // The tool bar's four buttons and the top bar's pause and theme buttons.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void ShowPreview(int p) = 0;
    virtual void HidePreview() = 0;
    // Refreshes the level display.
    virtual void Reset() = 0;
    virtual eng::Vec3 GetPreLevelBallPosition() = 0;
    virtual eng::Vec3 GetLevelCenterPosition() = 0;
    virtual eng::Vec3 GetNextLevelBallPosition() = 0;
};

}  // namespace game
