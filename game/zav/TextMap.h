#pragma once
#include <map>
#include <string>
#include <string_view>

namespace ZavNS {

// The server's texts for achievement conditions: text id -> language name ("en", "zh") -> text.
class TextMap {
public:
    static constexpr const char* kFallback = "$name needs $";

    std::map<std::string, std::map<std::string, std::string>> m;

    // The text for the current language, or the fallback "$name needs $".
    std::string GetText(std::string_view textId) const;
};

}  // namespace ZavNS
