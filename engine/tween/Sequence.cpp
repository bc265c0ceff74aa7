/*
 * Builds a timeline through chained calls that forward to the SequenceCore behind the handle and
 * return the same handle; an empty handle ignores them.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenCore.h"

namespace eng {

namespace {

// The cast is unchecked: the core must really be a SequenceCore, as NewSequence makes it.
detail::SequenceCore* Timeline(const std::shared_ptr<detail::TweenCore>& core) {
    return static_cast<detail::SequenceCore*>(core.get());
}

void Place(const std::shared_ptr<detail::TweenCore>& core, detail::SequenceCore::Place place, double at,
           const Tween& tween) {
    if (!core || !tween) return;
    if (!Timeline(core)->Add(place, at, tween.Core()))
        log::Warning("sequence: a tween that is already in a sequence, or a sequence already playing, was skipped");
}

}  // namespace

Sequence& Sequence::Append(Tween tween) {
    Place(_core, detail::SequenceCore::Place::Append, 0, tween);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    // After Append of 2 s, a Join of 3 s also starts at 0 and moves the end to 3 s, where the next
    // Append starts.
    Place(_core, detail::SequenceCore::Place::Join, 0, tween);
    return *this;
}

Sequence& Sequence::Insert(float at, Tween tween) {
    Place(_core, detail::SequenceCore::Place::Insert, at, tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (_core) Timeline(_core)->AddInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (_core) Timeline(_core)->AddCallback(true, 0, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    // A negative time counts as 0, and a time past the end lengthens the timeline.
    if (_core) Timeline(_core)->AddCallback(false, at, std::move(callback));
    return *this;
}

}  // namespace eng
