#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Lifetime.h"
#include "zav/ZavEnums.h"

namespace eng {
class Text;
}

namespace ZavNS {

// The center's built-in texts in English and Chinese, looked up by text id, and the screen texts
// registered to follow the current language.
class ZavLanguage {
public:
    using Table = std::unordered_map<std::string, std::string>;
    // A registered screen text: how to set it, and whether its element still exists.
    struct TextElement {
        std::function<void(const std::string&)> setText;
        eng::Guard alive;
    };

    static const std::map<ZAV_LANGUAGE, Table>& config();
    static ZAV_LANGUAGE lang();

    static void SetLanguage(ZAV_LANGUAGE language);
    static void ChangeAllStaticText();
    // A missing id is logged as an error and gives the id itself, so a screen shows something
    // recognisable instead of failing.
    static std::string GetText(std::string_view textId);
    static std::string GetLanguage();
    static std::string_view LanguageName(ZAV_LANGUAGE language);
    // Registers (or replaces) the element shown under `name`.
    static void AddText(const std::string& name, TextElement element);
    static void AddText(const std::string& name, eng::Text& text);

private:
    static std::unordered_map<std::string, TextElement>& languageText();
};

}  // namespace ZavNS
