#pragma once
#include <vector>

#include "engine/core/Subscription.h"
#include <any>
#include <optional>
#include <string>

#include "ui/GameUI.h"
#include "ui/IGameUI.h"
#include "ui/UIController.h"

namespace game {

class IAudio;
class ICamera;
class IGlobal;
class ILevel;
class IRewardAnimationCon;
class ITheme;
class IZavController;

// The game screen's controller: keeps the heads-up display in step with the level, the global
// state and the cash-out center, and locks its buttons while the game is paused or the board busy.
class GameUIController : public UIController<GameUI>, public IGameUI {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/UI/GameUI.prefab";

    GameUIController(ILevel& level, ITheme& theme, ICamera& camera, IAudio& audio, eng::AssetLoader& vfs,
                     IZavController& zav, IRewardAnimationCon& rewardAnimation, IGlobal& global);

    eng::Task<> PreLoad(bool visible) override;
    void Lock() override;
    void Unlock() override;
    void ShowPreview(int p) override;
    void HidePreview() override;
    void Reset() override;
    eng::Vec3 GetPreLevelBallPosition() override;
    eng::Vec3 GetLevelCenterPosition() override;
    eng::Vec3 GetNextLevelBallPosition() override;

    void Dispose() override;

private:
    void RefreshLevel();
    void PropBtnRefresh();
    void InitPPBtn();
    // The cash button shown or hidden with "$" and the balance; a center that is open but cannot
    // be read is logged and leaves the button as it is.
    void ShowBalance(bool isShow);
    // The center's balance as text ("12.34"); none while the center cannot be read.
    static std::optional<std::string> BalanceText();

    void OnGameStartHandler(const std::any& payload);
    void OnGameEndHandler(const std::any& payload);
    void OnLevelUpHandler(const std::any& payload);
    void OnMultipleHandler(const std::any& payload);
    void OnPPMoneyChangeHandler(const std::any& payload);
    void OnPPBalanceHandler(const std::any& payload);
    void OnGainProgressHandler(const std::any& payload);
    void OnZavOpenHandler(const std::any& payload);
    void OnPropNumRefreshHandler(const std::any& payload);
    void OnPositive(const eng::Color& color);
    void OnNegative(const eng::Color& color);
    // The buttons work only while the game runs and the board does not hold them.
    void ApplyLock();

    ILevel* _level;
    IAudio* _audio;
    ITheme* _theme;
    IZavController* _zav;
    IRewardAnimationCon* _rewardAnimation;
    ICamera* _camera;
    IGlobal* _global;
    bool _running = false;
    bool _boardLocked = false;
    std::vector<eng::Subscription> _handlers;  // event and theme handlers, removed when dropped
};

}  // namespace game
