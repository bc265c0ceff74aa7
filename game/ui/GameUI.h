#pragma once
#include <array>
#include <string>

#include "ui/BaseUI.h"

namespace game {

class LevelBar;
class PPCard;
class ToolBar;
class TopInfo;

// The game screen's view: the top bar, the level bar, the tool bar and the reward card.
class GameUI : public BaseUI {
public:
    // "topInfo", "levelBar", "toolBar", "ppCard" (objects with those components).
    void Deserialize(const eng::PrefabReader& reader) override;

    // The foreground colour is not used on this screen.
    void SetPositive(const eng::Color& color) override;
    // Backgrounds of the four prop buttons.
    void SetNegative(const eng::Color& color) override;

    void ShowLevelBar(int level, int step, int multiple, double score, bool hasZav, std::array<bool, 5> progress);
    void ShowPPState(bool isShow, const std::string& showNum);
    void RefreshBar(bool shuffl, bool Double, bool Filter, bool multiple);
    void Lock();
    void Unlock();
    void ShowPreview(int p);
    void HidePreview();

    eng::Vec3 PPBtnPos() const;
    eng::Vec3 PreLevelBallPosition() const;
    eng::Vec3 LevelCenterPosition() const;
    eng::Vec3 NextLevelBallPosition() const;

    LevelBar* GetLevelBar() const { return _levelBar; }
    ToolBar* GetToolBar() const { return _toolBar; }

private:
    TopInfo* _topInfo = nullptr;
    LevelBar* _levelBar = nullptr;
    ToolBar* _toolBar = nullptr;
    PPCard* _ppCard = nullptr;
};

}  // namespace game
