#pragma once
#include <memory>
#include <string>
#include <string_view>

// The payload classes of the game's events, one per event name. Each class carries its event name
// in `Event`, so raisers and listeners cannot drift apart. Events without fields are raised with no
// payload at all; their classes exist only for the name.
namespace game {

struct UIPPCollectData;

namespace events {

enum class ADStatus : int { READY = 0, SHOW = 1, OPEN = 2, CLOSE = 3, CLICK = 4, ABANDON = 5, GIVEN = 6, REMOVE = 7 };

// Marks the cash-out screen's requests.
struct IPPEvent {};

struct GameStart { static constexpr std::string_view Event = "GameStart"; };
struct GameEnd { static constexpr std::string_view Event = "GameEnd"; };
struct GameMultiple { static constexpr std::string_view Event = "GameMultiple"; };
struct EPropNumRefresh { static constexpr std::string_view Event = "EPropNumRefresh"; };
// The center's balance changed without a reward to fly (an accepted cash-out request).
struct EZavPPBalance { static constexpr std::string_view Event = "EZavPPBalance"; };
struct U2GShuffleProp { static constexpr std::string_view Event = "U2GShuffleProp"; };
struct U2GFilterProp { static constexpr std::string_view Event = "U2GFilterProp"; };
struct U2GMultipleProp { static constexpr std::string_view Event = "U2GMultipleProp"; };
struct U2GDoubleProp { static constexpr std::string_view Event = "U2GDoubleProp"; };
struct U2GReset { static constexpr std::string_view Event = "U2GReset"; };
struct U2GSound { static constexpr std::string_view Event = "U2GSound"; };
struct U2GTheme { static constexpr std::string_view Event = "U2GTheme"; };

struct GameLevelUp {
    static constexpr std::string_view Event = "GameLevelUp";
    bool LevelUp = false;
};

struct U2UChangeUI {
    static constexpr std::string_view Event = "U2UChangeUI";
    bool Open = false;
    std::string Name;  // the screen: "SettingUI", "ResetUI", "InfoUI" or "TipUI"
};

struct U2GGainProgress {
    static constexpr std::string_view Event = "U2GGainProgress";
    int Idx = 0;
};

struct EADEvent {
    static constexpr std::string_view Event = "EADEvent";
    std::string ADUnitID;
    ADStatus Status = ADStatus::READY;
};

struct EZAVOpen {
    static constexpr std::string_view Event = "EZAVOpen";
    bool Open = false;
};

struct EZavAdCollect {
    static constexpr std::string_view Event = "EZavAdCollect";
    bool IsSuc = false;
};

struct EZavPPMoneyChange {
    static constexpr std::string_view Event = "EZavPPMoneyChange";
    int Money = 0;  // cents
};

struct U2GPPCollect {
    static constexpr std::string_view Event = "U2GPPCollect";
    bool Open = false;
    std::shared_ptr<UIPPCollectData> CollectPanel;  // set only when opening
};

struct U2GPPCashOut : IPPEvent {
    static constexpr std::string_view Event = "U2GPPCashOut";
    bool Open = false;
};

struct U2GPPLogin {
    static constexpr std::string_view Event = "U2GPPLogin";
    bool Open = false;
};

struct U2GPPRule {
    static constexpr std::string_view Event = "U2GPPRule";
    bool Open = false;
};

}  // namespace events
}  // namespace game
