#pragma once
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace eng {
class Image;
class Scrollbar;
class Text;
}  // namespace eng

namespace game {

// The level bar of the game screen: the current level's ball, the fill, the next level's ball.
class LevelBar : public eng::Component {
public:
    static constexpr float FillSeconds = 0.3f;

    // "levelBar" (object with a Scrollbar), "preLevelImage", "nextLevelImage", "levelBarImage"
    // (objects with an image), "preLevelText", "nextLevelText" (objects with a text).
    void Deserialize(const eng::PrefabReader& reader) override;

    void ShowLevelBar(int level, int step);
    // The font size of a level number by its length.
    static float ConvertSize(std::string_view str);

    // Where the fill is heading (its value once the tween has run).
    float TargetFill() const { return _targetFill; }
    eng::Vec3 PreLevelBallPosition() const;
    eng::Vec3 LevelCenterPosition() const;
    eng::Vec3 NextLevelBallPosition() const;

private:
    eng::Scrollbar* _levelBar = nullptr;
    eng::Image* _preLevelImage = nullptr;
    eng::Image* _nextLevelImage = nullptr;
    eng::Image* _LevelBarImage = nullptr;
    eng::Text* _preLevelText = nullptr;
    eng::Text* _nextLevelText = nullptr;
    eng::Tween _fill;
    float _targetFill = 0;
};

}  // namespace game
