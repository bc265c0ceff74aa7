/*
 * Draws the current level, the next one and the progress between them. ShowLevelBar recolours and
 * relabels both balls at once, while the fill moves to its new value by a tween, so the bar's
 * visible size can lag behind `_targetFill`.
 */
#include "ui/LevelBar.h"

#include <string>

#include "core/ConstGame.h"
#include "core/Utils.h"
#include "engine/scene/PrefabReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "ui/WorldPosition.h"

namespace game {

void LevelBar::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"levelBar", &LevelBar::_levelBar}, Field{"preLevelImage", &LevelBar::_preLevelImage},
                Field{"nextLevelImage", &LevelBar::_nextLevelImage}, Field{"levelBarImage", &LevelBar::_LevelBarImage},
                Field{"preLevelText", &LevelBar::_preLevelText}, Field{"nextLevelText", &LevelBar::_nextLevelText});
    // Starts from the size set in the asset, so TargetFill is right before the first ShowLevelBar.
    if (_levelBar) _targetFill = _levelBar->Size();
}

// Longer numbers get a smaller font: "64" gives 60, "128" gives 40 and "1024" gives 30.
float LevelBar::ConvertSize(std::string_view str) {
    switch (str.size()) {
        case 1:
        case 2: return 60;
        case 3: return 40;
        case 4: return 30;
        case 5: return 25;
        default: return 30;
    }
}

namespace {

void ShowLevel(eng::Image* image, eng::Text* text, int level) {
    if (image) image->SetColor(Utils::ConvertLevelColor(level));
    if (text) {
        std::string label = std::to_string(level);
        // The size must be taken before the next line moves `label` away.
        text->SetFontSize(LevelBar::ConvertSize(label));
        text->SetText(std::move(label));
    }
}

}  // namespace

void LevelBar::ShowLevelBar(int level, int step) {
    ShowLevel(_preLevelImage, _preLevelText, level);
    if (_LevelBarImage) _LevelBarImage->SetColor(Utils::ConvertLevelColor(level));
    ShowLevel(_nextLevelImage, _nextLevelText, level + 1);
    // The casts keep the division from truncating to 0, and the clamp holds a step past the pass
    // count at a full bar. The target is stored even when there is no scrollbar to move.
    _targetFill = eng::Clamp01(float(step) / float(ConstGame::LevelPassCount));
    if (!_levelBar) return;
    // A redraw while the bar still moves heads for the new value from where the bar is now.
    _fill.Kill();
    _fill = eng::Tweens::DoScrollSize(*_levelBar, _targetFill, FillSeconds);
}

// When a part is missing, the position of the level bar's own object stands in for it.
eng::Vec3 LevelBar::PreLevelBallPosition() const {
    return _preLevelImage ? WorldPosition(_preLevelImage->gameObject()) : WorldPosition(gameObject());
}

eng::Vec3 LevelBar::LevelCenterPosition() const {
    return _levelBar ? WorldPosition(_levelBar->gameObject()) : WorldPosition(gameObject());
}

eng::Vec3 LevelBar::NextLevelBallPosition() const {
    return _nextLevelImage ? WorldPosition(_nextLevelImage->gameObject()) : WorldPosition(gameObject());
}

}  // namespace game
