/*
 * Runs a tip from full opacity through a fade to hidden, on parts that Awake looks up by name.
 */
#include "ui/TipUI.h"

#include "engine/scene/GameObject.h"
#include "engine/task/Scheduler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "widget/WidgetParts.h"

namespace game {

void TipUI::Awake() {
    Background = FindPart<eng::Image>(gameObject(), "Background", "TipUI");
    Text = FindPart<eng::Text>(gameObject(), "Text", "TipUI");
}

void TipUI::SetPositive(const eng::Color&) {}

void TipUI::SetNegative(const eng::Color&) {}

// An earlier showing leaves both parts at alpha 0, so the colours are set opaque again first. The
// object goes inactive after 2000 + 500 = 2500 ms of waiting; FadeMs must match FadeSeconds, or
// the fade is cut short or hiding comes late.
eng::Task<> TipUI::Show(std::string text) {
    if (Text) {
        Text->SetText(std::move(text));
        Text->SetColor({0.196f, 0.196f, 0.196f, 1});
    }
    if (Background) Background->SetColor({1, 1, 1, 1});
    co_await eng::Delay(ShowMs, GetGuard());
    if (Background) eng::Tweens::DoFade(*Background, 0, FadeSeconds);
    if (Text) eng::Tweens::DoFade(*Text, 0, FadeSeconds);
    co_await eng::Delay(FadeMs, GetGuard());
    gameObject().SetActive(false);
}

}  // namespace game
