#pragma once
#include <vector>

#include "engine/core/Subscription.h"
#include <any>

#include "ui/ITipUI.h"
#include "ui/TipUI.h"
#include "ui/UIController.h"

namespace game {

class ICamera;

// The tip: shown by "U2UChangeUI" "TipUI" with the text "NO ADS"; it hides itself. It also tells
// the player when progress stops being saved (a full or read-only disk) and when it is saved again.
class TipUIController : public UIController<TipUI>, public ITipUI {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/UI/TipUI.prefab";
    static constexpr const char* Name = "TipUI";
    static constexpr const char* NoAds = "NO ADS";
    static constexpr const char* NotSaved = "PROGRESS IS NOT SAVED";
    static constexpr const char* SavedAgain = "PROGRESS IS SAVED AGAIN";

    TipUIController(eng::AssetLoader& vfs, ICamera& camera);
    ~TipUIController() override;

    eng::Task<> PreLoad(bool visible) override;
    void Dispose() override;

private:
    void OnChangeUIHandler(const std::any& payload);
    void Notify(const char* text);

    ICamera* _camera;
    std::vector<eng::Subscription> _handlers;  // event handlers, removed when dropped
};

}  // namespace game
