#pragma once
#include <string>

#include "engine/task/Task.h"
#include "ui/BaseUI.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace game {

// The tip's view: a notice that shows for two seconds, fades for half a second and hides itself.
class TipUI : public BaseUI {
public:
    static constexpr int ShowMs = 2000;
    static constexpr float FadeSeconds = 0.5f;
    static constexpr int FadeMs = 500;

    eng::Image* Background = nullptr;
    eng::Text* Text = nullptr;

    void Awake() override;

    // The tip takes no theme colour.
    void SetPositive(const eng::Color& color) override;
    void SetNegative(const eng::Color& color) override;

    // Each showing runs its own timeline to the end; a newer one does not stop an older one.
    eng::Task<> Show(std::string text);
};

}  // namespace game
