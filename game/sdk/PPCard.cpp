/*
 * Turns a level into a bar position and the states of five milestone points. ShowProgress updates
 * the icons at once and starts Progress, which picks the level's band, waits for the bar animation
 * and only then locks or unlocks the points. A press on a point travels the other way, as an event
 * with its 1-based number.
 */
#include "sdk/PPCard.h"

#include <string>

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/scene/PrefabReader.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Scheduler.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiTweens.h"
#include "widget/SimpleLock.h"

namespace game {

namespace {

constexpr std::array<const char*, PPCard::PointCount> Captions{"3", "5", "10", "25", "50"};

}  // namespace

void PPCard::Deserialize(const eng::PrefabReader& reader) {
    reader.Read(*this, eng::Field{"scrollbar", &PPCard::_scrollbar});
    for (int k = 0; k < PointCount; ++k)
        _points[k] = reader.Component<SimpleLock>("point" + std::to_string(k + 1));
    // Until the first animation, TargetFill reports the size the bar was loaded with.
    if (_scrollbar) _targetFill = _scrollbar->Size();
}

void PPCard::OnEnable() {
    if (_started) return;
    _started = true;
    for (int k = 0; k < PointCount; ++k) {
        SimpleLock* point = _points[k];
        if (!point) continue;
        point->Show(Captions[k]);
        const int idx = k + 1;
        // The number is captured by value because the handler outlives the loop. The last point
        // drops its handler after the event, while the others go to Gain.
        point->AddHandler([point, idx] {
            events::U2GGainProgress gain;
            gain.Idx = idx;
            eng::EventBus::Main().Raise(events::U2GGainProgress::Event, gain);
            if (idx < PointCount)
                point->Gain();
            else
                point->RemoveHandler();
        });
    }
}

void PPCard::OnDestroy() {
    for (SimpleLock* point : _points)
        if (point) point->RemoveHandler();
}

void PPCard::CheckShow(bool hasZav) {
    for (SimpleLock* point : _points)
        if (point) point->IconSet(hasZav);
}

// A running tween is killed first so that two do not drive the same bar. The wait happens even
// without a scrollbar, so the points change after the same 300 ms.
eng::Task<> PPCard::PlayAnimation(float p) {
    _targetFill = eng::Clamp01(p);
    if (_scrollbar) {
        _fill.Kill();
        _fill = eng::Tweens::DoScrollSize(*_scrollbar, p, AnimationSeconds);
    }
    co_await eng::Delay(AnimationMs, GetGuard());
}

void PPCard::ShowProgress(int level, bool hasZav, std::array<bool, PointCount> progress) {
    IsHasZav = hasZav;
    CheckShow(hasZav);
    Progress(level, progress).Forget();
}

// The flags are taken by value because the coroutine still reads them after its wait, when the
// caller's array may be gone. Levels above 50 hide the card, and levels of 0 or less leave it
// untouched.
eng::Task<> PPCard::Progress(int level, std::array<bool, PointCount> progress) {
    if (level > 50) {
        gameObject().SetActive(false);
        co_return;
    }
    if (level <= 0) co_return;
    // The band's top point (1-based), whether the level has reached it, and the bar's fill.
    int top;
    bool reached;
    float p;
    // Each branch adds the levels gained within its band to the band's starting fill. Level 40
    // gives 15 * 0.01 + 0.75 = 0.90, level 16 gives 6 / 60 + 0.5 = 0.60, and level 8 gives 3 *
    // 0.05 + 0.25 = 0.40.
    if (level > 25) {
        top = 5, reached = level == 50, p = float(level - 25) * 0.01f + _step4;
    } else if (level > 10) {
        top = 4, reached = level == 25, p = float(level - 10) * 0.016666668f + _step3;
    } else if (level > 5) {
        top = 3, reached = level == 10, p = float(level - 5) * 0.05f + _step2;
    } else if (level > 3) {
        top = 2, reached = level == 5, p = float(level - 3) * 0.125f + _step1;
    } else {
        top = 1, reached = level == 3, p = float(level) * 0.005f;
    }
    co_await PlayAnimation(p);
    for (int k = 1; k <= PointCount; ++k) {
        SimpleLock* point = _points[k - 1];
        if (!point) continue;
        // At level 12 top is 4 and not reached, so points 1 to 3 unlock with their flags and
        // points 4 and 5 lock. At level 25 point 4 unlocks too.
        if (k < top || (k == top && reached))
            point->Unlock(progress[k - 1]);
        else
            point->Lock();
    }
}

}  // namespace game
