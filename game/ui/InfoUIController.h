#pragma once
#include "ui/IInfoUI.h"
#include "ui/InfoUI.h"
#include "ui/ThemedScreenController.h"

namespace game {

class ILevel;

// The info screen: shown by "U2UChangeUI" "InfoUI" with the level's current value range.
class InfoUIController : public ThemedScreenController<InfoUI>, public IInfoUI {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/UI/InfoUI.prefab";
    static constexpr const char* Name = "InfoUI";

    InfoUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera, ILevel& level);

    eng::Task<> PreLoad(bool visible) override { return LoadThemed(AssetKey, visible); }
    void Dispose() override;

private:
    void OnChangeUI(const events::U2UChangeUI& change, InfoUI& view) override;

    ILevel* _level;
};

}  // namespace game
