#pragma once
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/tween/Sequence.h"

namespace eng {
class Button;
class Graphic;
class Text;
}  // namespace eng

namespace game {

// One milestone point of the reward card: claimable (enabled, open marker, pulsing), claimed
// (disabled, open marker, still) or locked (disabled, closed marker). Its icon is a glyph of the
// icon font: the prop reward's while the cash-out center is closed, the cash reward's while open.
class SimpleLock : public eng::Component {
public:
    static constexpr float PulseSeconds = 1;

    // Glyphs set in the asset ("propIcon", "ppIcon").
    std::string PropIcon;
    std::string PPIcon;

    void Deserialize(const eng::PrefabReader& reader) override;
    void Awake() override { SetUp(); }

    eng::Text* Icon() const { return M_Icon; }
    bool Pulsing() const { return tween.Active(); }

    void Show(std::string text);
    void AddHandler(std::function<void()> call);
    void RemoveHandler();
    // `state`: whether the reward was claimed already.
    void Unlock(bool state);
    void Lock();
    void Gain();
    void IconSet(bool isHasZav);

private:
    void SetUp();
    void StopPulse();

    eng::Text* M_Icon = nullptr;
    eng::Text* M_Text = nullptr;
    eng::Graphic* M_Lock = nullptr;    // the child named "Unlock"
    eng::Graphic* M_Unlock = nullptr;  // the child named "Lock"
    eng::Button* M_Self = nullptr;
    eng::Sequence tween;
};

}  // namespace game
