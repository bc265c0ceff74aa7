#pragma once
#include <string>

namespace ZavNS {
class ZavCallbackManager;
class ZavConfig;
class CanShowResult;
}  // namespace ZavNS

namespace game {

// The game's only door to the cash-out center: turns game moments into named center events and
// routes the center's collects to the game's screens and adverts.
class IZavController {
public:
    virtual ~IZavController() = default;

    // Name of the center event whose collect screen opened last; empty before the first.
    virtual const std::string& EventName() const = 0;
    // None (null) until the center has opened.
    virtual ZavNS::ZavCallbackManager* ZavCallbackManager() const = 0;
    // The center's decision for the last opened collect; none before the first.
    virtual const ZavNS::CanShowResult* Result() const = 0;
    virtual const ZavNS::ZavConfig* Config() const = 0;
    virtual void Init() = 0;
    // Whether the center is open.
    virtual bool HasZav() const = 0;
    virtual void ShowZavEvent(const std::string& eventName) = 0;
    virtual void OpenRule(int preUI) = 0;
    virtual void ShowTixian() = 0;
    virtual void ShowFreePP() = 0;
    virtual void ShowPassLevel() = 0;
    virtual void ShowRepeat() = 0;
    virtual void ShowProgress() = 0;
    virtual void ShowDailySign() = 0;
    virtual void ShowCombo() = 0;
    virtual void ShowGift() = 0;
    virtual void ShowBigNumber() = 0;
    virtual void ShowLevelPP() = 0;
};

}  // namespace game
