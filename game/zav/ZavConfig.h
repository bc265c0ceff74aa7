#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zav/TextMap.h"
#include "zav/ZavRecords.h"

namespace ZavNS {

// The center's rules as the center server sent them.
class ZavConfig {
public:
    int64_t code = 0;  // 0 when the server lets the center open
    std::string message;  // the server's own word on a non-zero code ("state"."msg"), shortened
    std::string configVersion;
    std::vector<ZavItem> items;
    std::vector<PopRule> popRules;
    CashRule cashRule;
    TextMap textMap;

    bool IsOK() const { return code == 0; }
    // The item named "g" + index, else the first item; throws std::logic_error on an empty list.
    const ZavItem& GetZavItemByIndex(int index) const;
    // A one-line summary for the log.
    std::string ToString() const;

    // Reads a rule answer; none (and a logged reason) when it is not one. The answer is outside
    // input: depth, sizes, types and number ranges are all checked.
    // `why`, when given, gets the reason in a few words (which member, not the answer itself).
    static std::shared_ptr<const ZavConfig> Parse(std::string_view jsonStr, std::string* why = nullptr);
};

}  // namespace ZavNS
