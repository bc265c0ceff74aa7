#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace eng::detail {

namespace {

// Frame steps are floats summed into a double; without a little slack a tween of 0.3 s can miss
// its end after steps that add up to 0.3 s.
constexpr double kSlack = 1e-6;

// Calls a stored callback without copying it (no allocation per frame) while letting the callback
// replace itself: it is moved out for the call and put back unless something new was stored.
void CallStored(std::function<void()>& slot) {
    if (!slot) return;
    std::function<void()> callback = std::move(slot);
    slot = nullptr;
    callback();
    if (!slot) slot = std::move(callback);
}

}  // namespace

double TweenCore::Span() const { return delay + CycleDuration() * double(loops < 0 ? 1 : std::max(loops, 1)); }

bool TweenCore::GoTo(double pos, bool nestedRun) {
    if (finished) return true;
    if (!TargetAlive()) {
        targetDied = true;
        Finish(false);
        return true;
    }
    double p = pos - delay;
    if (p < 0) return false;
    if (!started) {
        started = true;
        Startup();
    }
    const double cycle = CycleDuration();
    // Inside a sequence a tween set to loop forever plays once: the sequence's loops repeat it.
    const long long total = (loops < 0 && !nestedRun) ? -1 : std::max(loops, 1);
    const bool atEnd = total > 0 && (cycle <= 0 || p + kSlack >= cycle * double(total));
    if (atEnd || cycle <= 0) {
        Evaluate(kCycleEnd);
    } else {
        auto index = static_cast<long long>(std::floor((p + kSlack) / cycle));
        if (index > loopIndex) {
            // The loop that was playing still gets its end before the restart.
            Evaluate(kCycleEnd);
            if (finished) return true;
            Rewind();
            loopIndex = index;
        }
        Evaluate(std::max(0.0, p - double(index) * cycle));
    }
    if (finished) return true;
    CallStored(onUpdate);
    if (finished) return true;
    if (!atEnd) return false;
    if (nestedRun)
        CompleteRun();
    else
        Finish(true);
    return true;
}

void TweenCore::Kill(bool complete) {
    if (finished) return;
    if (complete && TargetAlive()) {
        if (!started) {
            started = true;
            Startup();
        }
        Evaluate(kCycleEnd);
        if (finished) return;
        Finish(true);
        return;
    }
    if (!TargetAlive()) targetDied = true;
    Finish(false);
}

void TweenCore::Finish(bool completed) {
    if (finished) return;
    finished = true;
    FinishChildren();
    if (completed) CallStored(onComplete);
    ResumeWaiters();
}

void TweenCore::CompleteRun() {
    CallStored(onComplete);
    ResumeWaiters();
}

void TweenCore::ResumeWaiters() {
    // A resumed task may register a new waiter or destroy another waiting task (whose awaiter
    // then leaves this list), so the list is re-read after each resumption.
    while (!waiters.empty()) {
        auto h = waiters.front();
        waiters.erase(waiters.begin());
        h.resume();
    }
}

void TweenCore::ReleaseCallbacks() {
    onUpdate = nullptr;
    onComplete = nullptr;
}

PunchTween::PunchTween(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, double duration,
                       int vibrato, float elasticity)
    : _get(std::move(get)), _set(std::move(set)), _duration(duration > 0 ? duration : 0) {
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    const float strength = punch.Length();
    const int swings = std::max(2, int(float(vibrato) * float(_duration)));
    const float decay = strength / float(swings);
    const Vec3 unit = strength > 0 ? punch * (1 / strength) : Vec3{};
    _offsets.resize(size_t(swings));
    _ends.resize(size_t(swings));
    _offsets[0] = punch;
    for (int i = 1; i < swings - 1; ++i) {
        float size = strength - float(i) * decay;
        _offsets[size_t(i)] = i % 2 == 1 ? unit * (-size * elasticity) : unit * size;
    }
    _offsets[size_t(swings - 1)] = Vec3{};
    // Swing i lasts 2T(i+1) / (n(n+1)): the durations add up to T and later swings take longer.
    double at = 0;
    const double whole = double(swings) * double(swings + 1);
    for (int i = 0; i < swings; ++i) {
        at += 2.0 * _duration * double(i + 1) / whole;
        _ends[size_t(i)] = at;
    }
    _ends.back() = _duration;
}

void PunchTween::Evaluate(double pos) {
    if (pos >= _duration) {
        _set(_start);  // the last waypoint is the start value itself
        return;
    }
    size_t i = 0;
    while (i + 1 < _ends.size() && pos >= _ends[i]) ++i;
    const double from = i == 0 ? 0 : _ends[i - 1];
    const double length = _ends[i] - from;
    const float t = length > 0 ? float((pos - from) / length) : 1.0f;
    const Vec3 a = i == 0 ? Vec3{} : _offsets[i - 1];
    _set(_start + Mix(a, _offsets[i], EaseValue(ease, t)));
}

bool SequenceCore::Add(Place place, double at, std::shared_ptr<TweenCore> child) {
    // A started timeline is fixed; a nested sequence is built through its own handle before it is
    // added, which also rules out a sequence containing itself.
    if (started || nested || finished || !child || child.get() == this || child->nested) return false;
    child->nested = true;
    Slot slot;
    slot.place = place;
    slot.insertAt = std::max(0.0, at);
    slot.tween = std::move(child);
    _slots.push_back(std::move(slot));
    return true;
}

void SequenceCore::AddInterval(double seconds) {
    if (started || nested) return;
    Slot slot;
    slot.interval = std::max(0.0, seconds);
    _slots.push_back(std::move(slot));
}

void SequenceCore::AddCallback(bool append, double at, std::function<void()> callback) {
    if (started || nested || !callback) return;
    Slot slot;
    slot.callback = std::move(callback);
    slot.appendCallback = append;
    slot.insertAt = std::max(0.0, at);
    _slots.push_back(std::move(slot));
}

double SequenceCore::LayOut(PoolVector<double>* starts) const {
    double end = 0;
    double lastStart = 0;
    for (const Slot& s : _slots) {
        double start = end;
        if (s.interval >= 0) {
            end += s.interval;
        } else if (s.callback) {
            start = s.appendCallback ? end : s.insertAt;
            end = std::max(end, start);
        } else {
            start = s.place == Place::Append ? end : s.place == Place::Join ? lastStart : s.insertAt;
            lastStart = start;
            end = std::max(end, start + s.tween->Span());
        }
        if (starts) starts->push_back(start);
    }
    return end;
}

double SequenceCore::CycleDuration() const { return started ? _duration : LayOut(nullptr); }

void SequenceCore::Startup() {
    PoolVector<double> starts;
    starts.reserve(_slots.size());
    _duration = LayOut(&starts);
    _order.clear();
    for (size_t i = 0; i < _slots.size(); ++i) {
        _slots[i].at = starts[i];
        if (_slots[i].interval < 0) _order.push_back(i);
    }
    std::sort(_order.begin(), _order.end(), [this](size_t a, size_t b) {
        return _slots[a].at != _slots[b].at ? _slots[a].at < _slots[b].at : a < b;
    });
}

void SequenceCore::Evaluate(double pos) {
    for (size_t index : _order) {
        if (finished) return;
        Slot& s = _slots[index];
        if (s.ran) continue;
        if (pos < s.at) break;  // in start order: nothing later has begun either
        if (s.callback) {
            s.ran = true;
            CallStored(s.callback);
            continue;
        }
        s.ran = s.tween->GoTo(pos - s.at, true);
    }
}

void SequenceCore::Rewind() {
    for (Slot& s : _slots) {
        s.ran = false;
        if (s.tween && !s.tween->finished) {
            s.tween->loopIndex = 0;
            s.tween->Rewind();
        }
    }
}

void SequenceCore::FinishChildren() {
    for (Slot& s : _slots)
        if (s.tween) s.tween->Finish(false);
}

void SequenceCore::ReleaseCallbacks() {
    TweenCore::ReleaseCallbacks();
    for (Slot& s : _slots) {
        s.callback = nullptr;
        if (s.tween) s.tween->ReleaseCallbacks();
    }
}

}  // namespace eng::detail
