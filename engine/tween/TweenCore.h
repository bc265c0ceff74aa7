#pragma once
// Internal to the tween library: the state behind a Tween handle. Game code uses Tween.h.
#include <coroutine>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace eng::detail {

// Position passed to Evaluate for "the end of the cycle", whatever its length.
inline constexpr double kCycleEnd = std::numeric_limits<double>::infinity();

class TweenCore {
public:
    virtual ~TweenCore() = default;

    std::optional<Guard> target;  // none: the tween has no target object (sequences)
    Ease ease = kDefaultEase;
    int loops = 1;                // -1: forever
    double delay = 0;
    bool unscaled = false;
    std::string id;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;

    bool started = false;   // start values taken
    bool finished = false;  // completed or killed: nothing more happens
    bool nested = false;    // driven by a sequence instead of the tween list
    bool targetDied = false;  // killed because its target object died
    double elapsed = 0;     // seconds since the tween began playing, delay included
    long long loopIndex = 0;
    PoolVector<std::coroutine_handle<>> waiters;

    // Length of one loop, without the delay.
    virtual double CycleDuration() const = 0;
    // Delay plus every loop; a tween looping forever counts one loop (only sequences ask).
    double Span() const;
    bool TargetAlive() const { return !target || target->Alive(); }

    // Puts the tween at `pos` seconds after it began (delay included) and returns true once it has
    // reached its end. At the end a top-level tween finishes; a nested one only completes this run,
    // since a looping sequence plays it again.
    bool GoTo(double pos, bool nestedRun);
    // Jumps to the end and completes (Kill with complete), or stops where it is.
    void Kill(bool complete);
    // Ends the tween for good; `completed` calls OnComplete first. Resumes the tasks awaiting it.
    void Finish(bool completed);
    // Drops the callbacks (and what they capture) of a finished tween; called outside any callback.
    virtual void ReleaseCallbacks();

    virtual void Startup() {}
    // Applies the state at `pos` seconds into the current loop (kCycleEnd: the loop's end).
    virtual void Evaluate(double pos) = 0;
    // A restart loop begins.
    virtual void Rewind() {}
    virtual void FinishChildren() {}

protected:
    void CompleteRun();
    void ResumeWaiters();
};

inline Vec2 Mix(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 Mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

// From the value found when the tween starts to a fixed end value.
template <class T>
class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T end, double duration)
        : _get(std::move(get)), _set(std::move(set)), _end(end), _duration(duration > 0 ? duration : 0) {}
    double CycleDuration() const override { return _duration; }
    void Startup() override { _start = _get(); }
    void Evaluate(double pos) override {
        double t = _duration > 0 ? pos / _duration : 1;
        if (t >= 1) {
            _set(_end);  // exactly, not start + (end - start)
            return;
        }
        _set(Mix(_start, _end, EaseValue(ease, float(t < 0 ? 0 : t))));
    }

private:
    std::function<T()> _get;
    std::function<void(T)> _set;
    T _start{};
    T _end;
    double _duration;
};

// A swing around the start value that dies down and ends exactly on the start value: n swings,
// each longer than the one before, alternating direction with decreasing size.
class PunchTween final : public TweenCore {
public:
    PunchTween(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, double duration, int vibrato,
               float elasticity);
    double CycleDuration() const override { return _duration; }
    void Startup() override { _start = _get(); }
    void Evaluate(double pos) override;

private:
    std::function<Vec3()> _get;
    std::function<void(Vec3)> _set;
    double _duration;
    Vec3 _start{};
    PoolVector<Vec3> _offsets;  // waypoint i, relative to the start value
    PoolVector<double> _ends;   // time at which swing i reaches its waypoint
};

class SequenceCore final : public TweenCore {
public:
    enum class Place { Append, Join, Insert };
    // Returns false (and changes nothing) when the child cannot be taken.
    bool Add(Place place, double at, std::shared_ptr<TweenCore> child);
    void AddInterval(double seconds);
    void AddCallback(bool append, double at, std::function<void()> callback);
    double CycleDuration() const override;
    void ReleaseCallbacks() override;
    void Startup() override;
    void Evaluate(double pos) override;
    void Rewind() override;
    void FinishChildren() override;

private:
    struct Slot {
        Place place = Place::Append;
        double insertAt = 0;   // Insert / InsertCallback position
        double interval = -1;  // >= 0: an interval, not a child
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool appendCallback = false;
        double at = 0;  // laid out start
        bool ran = false;
    };
    // Start times follow the building calls; they are worked out when asked, so that a child's
    // settings changed after it was added still count. Returns the cycle duration.
    double LayOut(PoolVector<double>* starts) const;
    PoolVector<Slot> _slots;
    PoolVector<size_t> _order;  // slots by start time, fixed when the sequence starts
    double _duration = 0;
};

}  // namespace eng::detail
