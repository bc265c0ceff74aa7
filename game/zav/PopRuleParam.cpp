/*
 * Turns a rule's param text into an int and throws unless the whole text is one number.
 */
#include "zav/PopRuleParam.h"

#include <charconv>
#include <stdexcept>

namespace ZavNS {

int ParsePopRuleParam(const PopRule& rule) {
    int value = 0;
    const std::string& text = rule.param;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12x" parses as 12 and is
    // caught by ptr != end. It skips no leading blanks and takes no plus sign, and a number too
    // big for an int sets ec.
    if (text.empty() || ec != std::errc() || ptr != end)
        throw std::invalid_argument("pop rule " + rule.name + " of event \"" + rule.eventName + "\": param \"" +
                                    text + "\" is not a decimal integer");
    return value;
}

}  // namespace ZavNS
