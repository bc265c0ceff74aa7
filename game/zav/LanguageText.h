#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace ZavNS {

// Gives the Text on its object the center's text of `textId`, and keeps it following the language.
class LanguageText : public eng::Component {
public:
    std::string textId;

    // "textId".
    void Deserialize(const eng::PrefabReader& reader) override;
    void Awake() override;
    void OnEnable() override;

private:
    bool _shown = false;
};

}  // namespace ZavNS
