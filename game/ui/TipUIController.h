#pragma once
#include <any>

#include "ui/ITipUI.h"
#include "ui/TipUI.h"
#include "ui/UIController.h"

namespace game {

class ICamera;

// The tip: shown by "U2UChangeUI" "TipUI" with the text "NO ADS"; it hides itself.
class TipUIController : public UIController<TipUI>, public ITipUI {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/UI/TipUI.prefab";
    static constexpr const char* Name = "TipUI";
    static constexpr const char* NoAds = "NO ADS";

    TipUIController(eng::AssetLoader& vfs, ICamera& camera);
    ~TipUIController() override;

    eng::Task<> PreLoad(bool visible) override;
    void Dispose() override;

private:
    void OnChangeUIHandler(const std::any& payload);

    ICamera* _camera;
};

}  // namespace game
