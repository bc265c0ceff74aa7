#pragma once
#include <string>

#include "zav/ZavEnums.h"

namespace ZavNS {

// The center's decision for one reward event.
class CanShowResult {
public:
    bool canShow = false;
    std::string reason;
    PickCondition pickCondition = PickCondition::direct;
    int value = 0;  // cents

    static CanShowResult Success(PickCondition pc, int value);
    static CanShowResult Fail(std::string reason);
};

}  // namespace ZavNS
