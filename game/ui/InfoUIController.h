#pragma once
#include <any>

#include "ui/IInfoUI.h"
#include "ui/InfoUI.h"
#include "ui/UIController.h"

namespace game {

class ICamera;
class ILevel;
class ITheme;

// The info screen: shown by "U2UChangeUI" "InfoUI" with the level's current value range.
class InfoUIController : public UIController<InfoUI>, public IInfoUI {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/UI/InfoUI.prefab";
    static constexpr const char* Name = "InfoUI";

    InfoUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera, ILevel& level);
    ~InfoUIController() override;

    eng::Task<> PreLoad(bool visible) override;
    void Dispose() override;

private:
    void OnChangeUIHandler(const std::any& payload);
    // The screen has no use for the foreground colour.
    void OnPositive(const eng::Color& color);
    void OnNegative(const eng::Color& color);
    void Unhook();

    ITheme* _theme;
    ILevel* _level;
    ICamera* _camera;
};

}  // namespace game
