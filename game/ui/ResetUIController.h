#pragma once
#include <any>

#include "ui/IResetUI.h"
#include "ui/ResetUI.h"
#include "ui/UIController.h"

namespace game {

class ICamera;
class ITheme;

// The reset screen: shown by "U2UChangeUI" "ResetUI", hidden when the settings open.
class ResetUIController : public UIController<ResetUI>, public IResetUI {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/UI/ResetUI.prefab";
    static constexpr const char* Name = "ResetUI";

    ResetUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera);
    ~ResetUIController() override;

    eng::Task<> PreLoad(bool visible) override;
    void Dispose() override;

private:
    void OnChangeUIHandler(const std::any& payload);
    // The screen has no use for the foreground colour.
    void OnPositive(const eng::Color& color);
    void OnNegative(const eng::Color& color);
    void Unhook();

    ITheme* _theme;
    ICamera* _camera;
};

}  // namespace game
