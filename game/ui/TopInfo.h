#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"

namespace eng {
class Text;
}

namespace game {

class SimpleButton;

// The top bar of the game screen: pause, theme, the multiplier, the score and the cash button.
class TopInfo : public eng::Component {
public:
    // A top-bar button stays locked this long after its click, so a double tap acts once.
    static constexpr int ClickLockMs = 333;

    // "pauseBtn", "themeBtn", "ppBtn" (objects with a SimpleButton), "multipleText",
    // "scoreTextText", "ppNumTxt" (objects with a text).
    void Deserialize(const eng::PrefabReader& reader) override;
    void OnEnable() override;
    void OnDestroy() override;

    void ShowTopInfo(int multiple, double score);
    // The cash button shown or hidden, with `showinfo` as its text ("$" put in front when missing).
    void SetPPBtnActive(bool isShow, const std::string& showinfo);
    // The pause and theme buttons; the cash button is never locked.
    void Lock();
    void Unlock();
    eng::Vec3 PPBtnPositon() const;

private:
    eng::Task<> OnPauseClick();
    eng::Task<> OnThemeClick();
    void OnPPClick();

    SimpleButton* _pauseBtn = nullptr;
    SimpleButton* _themeBtn = nullptr;
    SimpleButton* _ppBtn = nullptr;
    eng::Text* _multipleText = nullptr;
    eng::Text* _scoreTextText = nullptr;
    eng::Text* _ppNumTxt = nullptr;
    bool _started = false;
};

}  // namespace game
