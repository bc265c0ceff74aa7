/*
 * Switches a milestone marker between its claimable, claimed and locked looks. Unlock, Lock and
 * Gain work on the button's enabled state, the two marker children and a looping pulse, with
 * StopPulse as the shared way back to rest. Clicks are handled by the engine button on the same
 * object.
 */
#include "widget/SimpleLock.h"

#include "engine/scene/PrefabReader.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "widget/WidgetParts.h"

namespace game {

namespace {

void Show(eng::Graphic* part, bool on) {
    if (part) part->gameObject().SetActive(on);
}

}  // namespace

void SimpleLock::Deserialize(const eng::PrefabReader& reader) {
    reader.Read(*this, eng::Field{"propIcon", &SimpleLock::PropIcon}, eng::Field{"ppIcon", &SimpleLock::PPIcon});
}

void SimpleLock::SetUp() {
    M_Icon = FindPart<eng::Text>(gameObject(), "Icon", "SimpleLock");
    M_Text = FindPart<eng::Text>(gameObject(), "Text", "SimpleLock");
    M_Lock = FindPart<eng::Graphic>(gameObject(), "Unlock", "SimpleLock");
    M_Unlock = FindPart<eng::Graphic>(gameObject(), "Lock", "SimpleLock");
    M_Self = FindPart<eng::Button>(gameObject(), "", "SimpleLock");
}

void SimpleLock::Show(std::string text) {
    if (M_Text) M_Text->SetText(std::move(text));
}

void SimpleLock::AddHandler(std::function<void()> call) {
    if (M_Self) M_Self->AddListener(std::move(call));
}

void SimpleLock::RemoveHandler() {
    if (M_Self) M_Self->RemoveAllListeners();
}

void SimpleLock::Unlock(bool state) {
    if (M_Self) M_Self->SetEnabled(!state);
    // Holds for a reward not yet claimed. The Active check keeps a repeated call from starting a
    // second pulse over one that is still running.
    if (M_Self && M_Self->Enabled() && !tween.Active()) {
        const eng::Vec3 punch{0.2f, 0.2f, 0.2f};
        tween = eng::Tweens::NewSequence();
        // Both punches are inserted at time 0, so marker and icon pulse together.
        if (M_Lock) tween.Insert(0, eng::Tweens::DoPunchScale(M_Lock->transform(), punch, PulseSeconds, 1, 1));
        if (M_Icon) tween.Insert(0, eng::Tweens::DoPunchScale(M_Icon->transform(), punch, PulseSeconds, 1, 1));
        tween.SetLoops(-1);
    }
    // M_Unlock is the closed marker and M_Lock the open one, so this pair shows the open marker.
    // The game:: qualifier reaches the free helper, as a plain Show would find the member that
    // takes a string.
    game::Show(M_Unlock, false);
    game::Show(M_Lock, true);
}

void SimpleLock::StopPulse() {
    tween.Kill();
    tween = {};
    if (M_Self) M_Self->SetEnabled(false);
    // The kill can land in the middle of a punch, so the marker's scale is put back to 1.
    if (M_Lock) M_Lock->transform().SetLocalScale({1, 1, 1});
}

void SimpleLock::Lock() {
    StopPulse();
    game::Show(M_Unlock, true);
    game::Show(M_Lock, false);
}

// Leaves the markers as they are: after Unlock the open one stays visible, now with a disabled
// button.
void SimpleLock::Gain() { StopPulse(); }

void SimpleLock::IconSet(bool isHasZav) {
    if (M_Icon) M_Icon->SetText(isHasZav ? PPIcon : PropIcon);
}

}  // namespace game
