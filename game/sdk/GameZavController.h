#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>

#include "engine/app/ServiceRegistry.h"
#include "engine/core/Subscription.h"
#include "sdk/IZavController.h"
#include "zav/CanShowResult.h"
#include "zav/ZavConfig.h"
#include "zav/ZavUIInterface.h"

namespace PlinthNS {
struct AttributionInfo;
}

namespace game {

class IGameAD;

// The game's door to the cash-out center. The center starts once the attribution kit reports the
// install's attribution; until it has opened (and for good when the server keeps it closed, or no
// center server is configured) HasZav is false and every center event is dropped by the center.
// Rewarded adverts of a collect go through the ads bridge, and the finished advert is matched to
// the collect by its placement name.
class GameZavController : public IZavController, public ZavNS::ZavUIInterface, public eng::IDisposable {
public:
    static constexpr const char* LEVEL_PASS_Free = "FreePP";
    static constexpr const char* LEVEL_PASS_Ad = "PassLevel";
    static constexpr const char* Combo = "Combo";
    static constexpr const char* BigNumber = "BigNumber";
    static constexpr const char* Repeat = "Repeat";
    static constexpr const char* Progress = "Progress";
    static constexpr const char* Gift = "Gift";
    static constexpr const char* Sign = "Sign";
    static constexpr const char* LevelPP = "LevelPP";

    // Takes the ads bridge from the main registry when it has one bound; without it, advert
    // collects are refused at once.
    GameZavController();
    explicit GameZavController(IGameAD& adController);
    ~GameZavController() override;
    GameZavController(const GameZavController&) = delete;
    GameZavController& operator=(const GameZavController&) = delete;

    // Leaves the center and the kits: delegates, the UI interface and the handler go.
    void Dispose() override;

    const std::string& EventName() const override { return _eventName; }
    ZavNS::ZavCallbackManager* ZavCallbackManager() const override { return _zavCallbackManager; }
    const ZavNS::CanShowResult* Result() const override { return _hasResult ? &_result : nullptr; }
    const ZavNS::ZavConfig* Config() const override { return _config.get(); }
    void Init() override;
    bool HasZav() const override;
    void ShowZavEvent(const std::string& eventName) override;
    void OpenRule(int preUI) override;
    void ShowTixian() override;
    void ShowFreePP() override { ShowZavEvent(LEVEL_PASS_Free); }
    void ShowPassLevel() override { ShowZavEvent(LEVEL_PASS_Ad); }
    void ShowRepeat() override { ShowZavEvent(Repeat); }
    void ShowProgress() override { ShowZavEvent(Progress); }
    void ShowDailySign() override { ShowZavEvent(Sign); }
    void ShowCombo() override { ShowZavEvent(Combo); }
    void ShowGift() override { ShowZavEvent(Gift); }
    void ShowBigNumber() override { ShowZavEvent(BigNumber); }
    void ShowLevelPP() override { ShowZavEvent(LevelPP); }

    // ZavUIInterface.
    void OpenZav(std::shared_ptr<const ZavNS::ZavConfig> config, ZavNS::ZavCallbackManager& zavCallbackManager) override;
    void ShowCollectPanel(const std::string& name, const ZavNS::CanShowResult& result) override;
    void CollectAdFinish(bool isSuccess) override;

    // The attribution kit's hand-over: starts the center.
    void GetAttribution(const PlinthNS::AttributionInfo& info);

private:
    void OnShowADHandler(const std::string& eventName);
    static void OnCollectHandler(const std::string& eventName, const std::map<std::string, std::string>& params);
    static void OpenZavSuccess(std::shared_ptr<const ZavNS::ZavConfig> config);
    static void OpenZavFail(const std::string& msg);
    void OnRewardADHandler(const std::any& payload);

    IGameAD* _adController = nullptr;
    std::string _eventName;
    std::string _eventLine;  // the log line of ShowZavEvent, its buffer kept from move to move
    ZavNS::CanShowResult _result;
    bool _hasResult = false;
    std::shared_ptr<const ZavNS::ZavConfig> _config;
    ZavNS::ZavCallbackManager* _zavCallbackManager = nullptr;
    bool _wired = false;
    eng::Subscription _onRewardAD;
};

}  // namespace game
