#pragma once
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "zav/ZavEnums.h"
#include "zav/ZavUIInterface.h"

namespace eng {
class GameObject;
}

namespace ZavNS {

class ZavCenterCanvas;
class ZavCollectPanel;

// The center's own screens, for a host without screens of its own: load kPrefab, then hand the
// component on its root to ZavSdk::SetZavUIInterface.
class ZavUIImpl : public eng::Component, public ZavUIInterface {
public:
    static constexpr const char* kPrefab = "Zav/ZavUI.prefab";

    // Names the package's component types for its prefabs; call once before loading them.
    static void RegisterComponents();

    eng::GameObject* zavEnterIcon = nullptr;
    CenterCanvasType centerCanvasType = CenterCanvasType::AmountTarget;
    ZavCenterCanvas* zavCenterCanvas = nullptr;
    ZavCollectPanel* zavCollectPanel = nullptr;
    ZavCallbackManager* zavCallbackManager = nullptr;

    // "zavEnterIcon" (reference), "centerCanvasType" ("AmountTarget" or "MulitTarget").
    void Deserialize(const eng::PrefabReader& reader) override;
    void Awake() override;

    void OpenZav(std::shared_ptr<const ZavConfig> config, ZavCallbackManager& callbacks) override;
    void ShowCollectPanel(const std::string& name, const CanShowResult& result) override;
    void CollectAdFinish(bool isSuccess) override;
};

}  // namespace ZavNS
