#pragma once
#include <any>
#include <memory>

#include "engine/app/FrameUpdates.h"
#include "engine/core/Subscription.h"
#include "engine/tween/Sequence.h"
#include "ui/BaseUI.h"

namespace eng {
class AssetLoader;
class Button;
class GameObject;
class Text;
}  // namespace eng

namespace game {

class IAudio;
class IGameAD;
class IZavController;
struct UIPPCollectData;

// The collect screen: one reward offered by the center, paid out at once or after a rewarded
// advert. An advert offer shows its no-thanks choice only after a short wait.
class PPCollectUI : public BaseUI {
public:
    static constexpr int DefaultTarget = 10000;  // cents, until the center has sent its items
    static constexpr float NoThanksDelaySeconds = 2;
    static constexpr float NoThanksShowSeconds = 0.3f;
    static constexpr const char* InterstitialPlace = "AdPlace_Inst";

    // "go_Mask", "go_StateAd", "go_StateFree" (objects), "go_BtnAd", "go_BtnNoThanks",
    // "go_BtnFreeCollect" (buttons), "go_TxtNumAd", "go_TxtNumFree", "go_TxtCashOutTip",
    // "adTxtGray", "adTxtGreen" (texts).
    void Deserialize(const eng::PrefabReader& reader) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SetPositive(const eng::Color& color) override;
    void SetNegative(const eng::Color& color) override;

    void OnShow(std::shared_ptr<UIPPCollectData> data);

private:
    void DelayShowNoThanks();
    // The no-thanks choice belongs to the advert offer: a free offer neither shows nor takes it.
    void HideNoThanks();
    // The advert button green and clickable, or grey in its loading state.
    void ShowAdvertReady(bool ready);
    // While an advert offer shows, the button follows the video: a video closed early is gone,
    // and the button waits grey until the next one has loaded.
    void FollowAdvert();
    bool AdvertOffer() const;
    void OnBtnAd();
    void OnBtnFree();
    void OnBtnNoThanks();
    void OnZavCollectHandler(const std::any& payload);
    void Collect();
    void CloseSelf();

    eng::AssetLoader* _vfs = nullptr;
    IGameAD* _gameAd = nullptr;
    IZavController* _zavController = nullptr;
    IAudio* _audio = nullptr;
    eng::GameObject* go_Mask = nullptr;
    eng::GameObject* go_StateAd = nullptr;
    eng::GameObject* go_StateFree = nullptr;
    eng::Button* go_BtnAd = nullptr;
    eng::Button* go_BtnNoThanks = nullptr;
    eng::Button* go_BtnFreeCollect = nullptr;
    eng::Text* go_TxtNumAd = nullptr;
    eng::Text* go_TxtNumFree = nullptr;
    eng::Text* go_TxtCashOutTip = nullptr;
    eng::Text* adTxtGray = nullptr;
    eng::Text* adTxtGreen = nullptr;
    std::shared_ptr<UIPPCollectData> _collectData;
    eng::Sequence _sequence;
    eng::Subscription _onZavCollect;
    eng::Subscription _follow;
    bool _advertReady = false;
    bool _started = false;
};

}  // namespace game
