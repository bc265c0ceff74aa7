#pragma once
#include <string>
#include <vector>

#include "zav/ZavEnums.h"

// Plain value records of the center's configuration and start-up information.
namespace ZavNS {

struct InitInfo {
    std::string gameId;
    std::string idfa;
    std::string gameVersion;
    std::string deviceId;
    std::string channel;
};

struct ZavItemCondition {
    std::string name;  // an achievement key
    int value = 0;     // the threshold
    std::string textId;
    std::string op;    // a comparison name for ZavBase::JudgeOp
};

struct ZavItem {
    std::string name;
    int value = 0;  // cents: the cash-out amount of this item
    std::vector<ZavItemCondition> conditions;
};

struct PopRule {
    std::string name;  // the rule kind
    PopStyle style = PopStyle::direct;
    PickCondition pickCondition = PickCondition::ad;
    std::string param;
    std::string eventName;
};

struct CashRule {
    std::string name;  // the rule kind
    std::vector<std::string> rules;
};

}  // namespace ZavNS
