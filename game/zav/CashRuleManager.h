#pragma once

namespace ZavNS {

// Decides the amount of the next reward.
class CashRuleManager {
public:
    virtual ~CashRuleManager() = default;
    virtual int GetNextValue() = 0;  // cents
};

}  // namespace ZavNS
