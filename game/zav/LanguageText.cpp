/*
 * Fills a Text component with the string for an id. Awake registers the Text with ZavLanguage, and
 * the first OnEnable writes the current string; the _shown flag keeps later enables from writing
 * it again.
 */
#include "zav/LanguageText.h"

#include "engine/scene/PrefabReader.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "zav/ZavBase.h"
#include "zav/ZavLanguage.h"

namespace ZavNS {

void LanguageText::Deserialize(const eng::PrefabReader& reader) {
    reader.Read(*this, eng::Field{"textId", &LanguageText::textId});
}

void LanguageText::Awake() {
    eng::Text* text = gameObject().GetComponent<eng::Text>();
    if (!text) {
        eng::log::Error("zav: LanguageText " + textId + " has no Text on " + gameObject().Name());
        return;
    }
    ZavLanguage::AddText(textId, *text);
}

void LanguageText::OnEnable() {
    if (_shown) return;
    _shown = true;
    eng::Text* text = gameObject().GetComponent<eng::Text>();
    // Awake reports a missing Text, so this returns without a second message.
    if (!text) return;
    text->SetText(ZavLanguage::GetText(textId));
    ZavBase::Log("set language with " + textId + " " + text->GetText());
}

}  // namespace ZavNS
