#pragma once
#include <array>

#include "engine/scene/Component.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"

namespace eng {
class Scrollbar;
}

namespace game {

class SimpleLock;

// The reward card of the game screen: five milestone points at levels 3, 5, 10, 25 and 50 along a
// progress bar. Claiming a point raises "U2GGainProgress" with its number.
class PPCard : public eng::Component {
public:
    static constexpr int PointCount = 5;
    static constexpr float AnimationSeconds = 0.3f;
    static constexpr int AnimationMs = 300;

    bool IsHasZav = false;

    // "scrollbar" (object with a Scrollbar), "point1" … "point5" (objects with a SimpleLock).
    void Deserialize(const eng::PrefabReader& reader) override;
    void OnEnable() override;
    void OnDestroy() override;

    // Fire-and-forget: the bar moves to the level's place, then the points take their states.
    void ShowProgress(int level, bool hasZav, std::array<bool, PointCount> progress);
    // Money icons on the points only while the cash-out center is open.
    void CheckShow(bool hasZav);
    eng::Task<> PlayAnimation(float p);

    // Where the bar is heading (its value once the animation has run).
    float TargetFill() const { return _targetFill; }

private:
    static constexpr float _step1 = 0.015f;
    static constexpr float _step2 = 0.25f;
    static constexpr float _step3 = 0.5f;
    static constexpr float _step4 = 0.75f;

    eng::Task<> Progress(int level, std::array<bool, PointCount> progress);

    eng::Scrollbar* _scrollbar = nullptr;
    std::array<SimpleLock*, PointCount> _points{};
    eng::Tween _fill;
    float _targetFill = 0;
    bool _started = false;
};

}  // namespace game
