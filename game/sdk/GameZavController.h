#pragma once
#include "sdk/IZavController.h"

namespace game {

// The reward bridge while no cash-out center is linked in: the center never opens (as when the
// install's attribution has not arrived or the server keeps it closed), so HasZav is false, there
// is no configuration or callback object, and every center event is logged and then dropped, just
// as a closed center drops it.
class GameZavController : public IZavController {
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

    const std::string& EventName() const override { return _eventName; }
    ZavNS::ZavCallbackManager* ZavCallbackManager() const override { return nullptr; }
    const ZavNS::CanShowResult* Result() const override { return nullptr; }
    const ZavNS::ZavConfig* Config() const override { return nullptr; }
    // Nothing to wire: there is no center to hand delegates to.
    void Init() override {}
    bool HasZav() const override { return false; }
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

private:
    std::string _eventName;
};

}  // namespace game
