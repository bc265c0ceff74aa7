#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "zav/CanShowResult.h"

namespace eng {
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace ZavNS {

class ZavCallbackManager;

// The reward pop-up: shows the amount, pays it once (after an advert when the rule asks for one)
// and sends the coins up off the screen.
class ZavCollectPanel : public eng::Component {
public:
    static constexpr int kCoins = 20;

    eng::GameObject* collectButton = nullptr;
    eng::Text* amountText = nullptr;
    eng::Image* adImage = nullptr;
    ZavCallbackManager* zavCallbackManager = nullptr;
    std::string currentEvent;
    CanShowResult canShowResult;
    eng::Vec3 worldFromPos{};
    bool hasCollect = false;

    // "collectButton", "amountText", "adImage" (references), "noThanksButton" (reference to the
    // no-thanks button, wired here since prefabs carry no listeners).
    void Deserialize(const eng::PrefabReader& reader) override;
    void Awake() override;
    void OnEnable() override;

    void ShowCollectPanel(const std::string& eventName, const CanShowResult& result);
    void ClickButton();
    void ShowAd();
    void CollectAdFinish(bool isSuccess);
    void ClickNoThink();
    void ShowCollectAnim();

private:
    eng::GameObject* _noThanksButton = nullptr;
    bool _started = false;
};

}  // namespace ZavNS
