#pragma once
#include <any>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/core/Subscription.h"
#include "core/GameEvents.h"
#include "engine/scene/Ref.h"
#include "sdk/IPPUI.h"
#include "sdk/PPCollectUI.h"
#include "ui/UIController.h"

namespace game {

// The cash screens' controller: loads the four screens hidden and shows or hides each on its
// event. The screens take the center's data through the reward bridge.
class PPUIController : public UIController<PPCollectUI>, public IPPUI {
public:
    static constexpr const char* Folder = "Assets/Asset/Prefab/UI/";

    // One loaded screen.
    class UIInfo {
    public:
        std::string ResPath;
        eng::AssetHandle Asset;
        eng::Ref<BaseUI> UI;

        // Loads `name`'s asset, makes an instance and keeps its view `T`, hidden.
        template <class T>
        eng::Task<> Load(eng::AssetLoader& vfs, const std::string& name);
        void Unload();
    };

    explicit PPUIController(eng::AssetLoader& vfs);

    // `visible` is not used: the cash screens start hidden.
    eng::Task<> PreLoad(bool visible) override;
    void Dispose() override;

    // A loaded screen's view; none before PreLoad has loaded it.
    template <class T>
    T* Screen(const std::string& name) const {
        auto it = _dicPPInfo.find(name);
        return it == _dicPPInfo.end() ? nullptr : dynamic_cast<T*>(it->second.UI.get());
    }

private:
    void OnPPCollectHandler(const std::any& payload);
    void OnPPLoginHandler(const std::any& payload);
    void OnPPRuleHandler(const std::any& payload);
    void OnPPCashOutHandler(const std::any& payload);
    BaseUI* Shown(const std::string& name, bool open);

    std::map<std::string, UIInfo> _dicPPInfo;
    std::vector<eng::Subscription> _handlers;
    // A collect asked for before the screens have loaded: the center can answer sooner than they
    // load (a quick network, a slow device), and its offer must not be lost.
    std::optional<events::U2GPPCollect> _earlyCollect;
    bool _loaded = false;
};

}  // namespace game
