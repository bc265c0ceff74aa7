#pragma once
#include <functional>

#include "engine/tween/Tween.h"

namespace eng {

// A timeline of tweens and callbacks that plays as one tween. Children are placed while the
// sequence is built (before its first frame); each child starts when the timeline reaches it and
// gets its exact end value even when a long frame skips past it. Loops restart the whole timeline.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

    // At the end of the timeline so far.
    Sequence& Append(Tween tween);
    // At the start of the tween added last.
    Sequence& Join(Tween tween);
    // At `at` seconds from the start of the timeline.
    Sequence& Insert(float at, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float at, std::function<void()> callback);
};

}  // namespace eng
