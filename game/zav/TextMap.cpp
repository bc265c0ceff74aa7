/*
 * Looks a text up by id and then by the current language; a miss at either step gives the same
 * fallback.
 */
#include "zav/TextMap.h"

#include "zav/ZavLanguage.h"

namespace ZavNS {

std::string TextMap::GetText(std::string_view textId) const {
    auto entry = m.find(std::string(textId));
    if (entry == m.end()) return kFallback;
    auto text = entry->second.find(ZavLanguage::GetLanguage());
    if (text == entry->second.end()) return kFallback;
    return text->second;
}

}  // namespace ZavNS
