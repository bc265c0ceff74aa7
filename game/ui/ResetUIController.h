#pragma once
#include "ui/IResetUI.h"
#include "ui/ResetUI.h"
#include "ui/ThemedScreenController.h"

namespace game {

// The reset screen: shown by "U2UChangeUI" "ResetUI", hidden when the settings open.
class ResetUIController : public ThemedScreenController<ResetUI>, public IResetUI {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/UI/ResetUI.prefab";
    static constexpr const char* Name = "ResetUI";

    ResetUIController(eng::AssetLoader& vfs, ITheme& theme, ICamera& camera)
        : ThemedScreenController<ResetUI>(vfs, theme, camera, Name, false) {}

    eng::Task<> PreLoad(bool visible) override { return LoadThemed(AssetKey, visible); }

private:
    void OnChangeUI(const events::U2UChangeUI& change, ResetUI& view) override;
};

}  // namespace game
