#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Lifetime.h"
#include "engine/core/Math.h"
#include "engine/task/Task.h"
#include "engine/tween/Ease.h"

namespace eng {

namespace detail {
class TweenCore;
}

// A handle to a running tween; copies share it, an empty handle has no tween and ignores every
// call. A tween starts playing when it is made and is advanced by Tweens::Tick() in each frame:
// on scaled game time unless SetUnscaled(true). It is killed, without completing, when its target
// object dies. Its start value is taken when it starts (after its delay, or when its sequence
// reaches it).
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : _core(std::move(core)) {}

    explicit operator bool() const { return bool(_core); }
    Tween& SetEase(Ease ease);
    // Plays `loops` times in all (-1: forever), each loop restarting from the start value.
    Tween& SetLoops(int loops);
    Tween& SetId(std::string id);
    Tween& SetDelay(float seconds);
    Tween& SetUnscaled(bool unscaled);
    // Called after every step of the tween.
    Tween& OnUpdate(std::function<void()> callback);
    // Called when the tween reaches its end (in a sequence: each time the sequence plays it).
    Tween& OnComplete(std::function<void()> callback);

    // Stops the tween; with `complete` it first jumps to its end and calls OnComplete.
    void Kill(bool complete = false);
    // True while the tween has neither completed nor been killed.
    bool Active() const;
    // Length of one loop in seconds, without the delay.
    float Duration() const;
    // Completes when the tween completes or is killed (at once for an empty or finished handle).
    // When the tween died with its target object, the await throws TaskCancelled instead, so that
    // the awaiting task does not go on into the dead target.
    Task<> Await() const;

    const std::shared_ptr<detail::TweenCore>& Core() const { return _core; }

protected:
    std::shared_ptr<detail::TweenCore> _core;
};

class Sequence;

namespace Tweens {

// Tweens a value through its getter and setter; `target` is the object the value belongs to.
Tween To(Guard target, std::function<float()> get, std::function<void(float)> set, float end, float seconds);
Tween ToVec2(Guard target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float seconds);
Tween ToVec3(Guard target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float seconds);
Tween ToColor(Guard target, std::function<Color()> get, std::function<void(Color)> set, Color end, float seconds);
// A punch of a vector value (see PunchTween in TweenCore.h); it ends exactly on the start value.
Tween Punch(Guard target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float seconds,
            int vibrato = 10, float elasticity = 1);

Sequence NewSequence();

// Kills the tweens and sequences playing by themselves (not children of sequences) that carry
// `id`; returns how many.
int Kill(std::string_view id, bool complete = false);
// Advances every tween by the frame's delta time (the main loop calls this once per frame).
void Tick();
// Tweens and sequences playing by themselves (not counting the children of sequences).
size_t ActiveCount();
// Unscaled seconds until the next frame that moves a tween: 0 while one is past its delay (or
// its target died), the rest of the shortest delay otherwise; none when no tween plays.
std::optional<double> NextStartIn();
// Drops every tween without completing it and without resuming the tasks awaiting it (application
// end; tests).
void Clear();

}  // namespace Tweens

}  // namespace eng

#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
