#include "engine/tween/Tween.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenCore.h"

namespace eng {

namespace {

struct TweenList {
    std::vector<std::shared_ptr<detail::TweenCore>> active;
    std::vector<std::shared_ptr<detail::TweenCore>> added;  // made while ticking; join after the tick
    bool ticking = false;
    TweenList() {
        active.reserve(256);
        added.reserve(64);
    }
};

TweenList& List() {
    static TweenList list;
    return list;
}

// Drops finished tweens (not while ticking: the tick sweeps when it ends). Their callbacks are
// released first, with the list still marked as ticking, so that a capture whose destructor uses
// the tween library cannot change the list being swept.
void Sweep(TweenList& list) {
    if (list.ticking) return;
    list.ticking = true;
    for (size_t i = 0; i < list.active.size(); ++i) {
        auto& core = list.active[i];
        if (core->finished && !core->nested) core->ReleaseCallbacks();
    }
    list.ticking = false;
    std::erase_if(list.active, [](const auto& core) { return core->finished || core->nested; });
    for (auto& core : list.added) list.active.push_back(std::move(core));
    list.added.clear();
}

struct TweenAwaiter {
    std::shared_ptr<detail::TweenCore> core;
    std::coroutine_handle<> waiting;

    TweenAwaiter(std::shared_ptr<detail::TweenCore> c) : core(std::move(c)) {}
    TweenAwaiter(const TweenAwaiter&) = delete;
    ~TweenAwaiter() {
        // Destroyed while suspended (shutdown): leave the tween's list so it never resumes a dead frame.
        if (waiting) std::erase(core->waiters, waiting);
    }
    bool await_ready() const noexcept { return core->finished; }
    void await_suspend(std::coroutine_handle<> h) {
        waiting = h;
        core->waiters.push_back(h);
    }
    void await_resume() noexcept { waiting = {}; }
};

Task<> AwaitCore(std::shared_ptr<detail::TweenCore> core) {
    co_await TweenAwaiter(core);
    // What follows the await is most likely about the target, which is gone.
    if (core->targetDied) throw TaskCancelled{};
}
Task<> Finished() { co_return; }

Tween Start(std::shared_ptr<detail::TweenCore> core, Guard target) {
    core->target = std::move(target);
    TweenList& list = List();
    (list.ticking ? list.added : list.active).push_back(core);
    return Tween(std::move(core));
}

}  // namespace

Tween& Tween::SetEase(Ease ease) {
    if (_core) _core->ease = ease;
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    if (_core) _core->loops = loops < 0 ? -1 : loops;
    return *this;
}

Tween& Tween::SetId(std::string id) {
    if (_core) _core->id = std::move(id);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (_core) _core->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (_core) _core->unscaled = unscaled;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (_core && !_core->finished) _core->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (_core && !_core->finished) _core->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!_core) return;
    auto keep = _core;  // a callback run by the kill may drop this handle
    keep->Kill(complete);
}

bool Tween::Active() const { return _core && !_core->finished; }

float Tween::Duration() const { return _core ? float(_core->CycleDuration()) : 0.0f; }

Task<> Tween::Await() const {
    if (!_core) return Finished();
    return AwaitCore(_core);
}

namespace Tweens {

Tween To(Guard target, std::function<float()> get, std::function<void(float)> set, float end, float seconds) {
    return Start(std::make_shared<detail::ValueTween<float>>(std::move(get), std::move(set), end, seconds),
                 std::move(target));
}

Tween ToVec2(Guard target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float seconds) {
    return Start(std::make_shared<detail::ValueTween<Vec2>>(std::move(get), std::move(set), end, seconds),
                 std::move(target));
}

Tween ToVec3(Guard target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float seconds) {
    return Start(std::make_shared<detail::ValueTween<Vec3>>(std::move(get), std::move(set), end, seconds),
                 std::move(target));
}

Tween ToColor(Guard target, std::function<Color()> get, std::function<void(Color)> set, Color end, float seconds) {
    return Start(std::make_shared<detail::ValueTween<Color>>(std::move(get), std::move(set), end, seconds),
                 std::move(target));
}

Tween Punch(Guard target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float seconds,
            int vibrato, float elasticity) {
    return Start(std::make_shared<detail::PunchTween>(std::move(get), std::move(set), punch, seconds, vibrato,
                                                      elasticity),
                 std::move(target));
}

Sequence NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    TweenList& list = List();
    (list.ticking ? list.added : list.active).push_back(core);
    return Sequence(std::move(core));
}

int Kill(std::string_view id, bool complete) {
    TweenList& list = List();
    int killed = 0;
    // Only the tweens playing when the call began: a completion callback may start new ones.
    for (auto* tweens : {&list.active, &list.added}) {
        const size_t count = tweens->size();
        for (size_t i = 0; i < count && i < tweens->size(); ++i) {
            auto core = (*tweens)[i];
            if (core->finished || core->nested || core->id != id) continue;
            core->Kill(complete);
            ++killed;
        }
    }
    return killed;
}

void Tick() {
    TweenList& list = List();
    if (list.ticking) return;
    list.ticking = true;
    const FrameTime& time = Time();
    // `active` does not grow while ticking (new tweens wait in `added`), so indices stay valid.
    for (size_t i = 0; i < list.active.size(); ++i) {
        detail::TweenCore& core = *list.active[i];
        if (core.finished || core.nested) continue;
        core.elapsed += core.unscaled ? time.unscaledDeltaTime : time.deltaTime;
        try {
            core.GoTo(core.elapsed, false);
        } catch (const std::exception& e) {
            log::Error(std::string("tween callback failed: ") + e.what());
            core.Finish(false);
        } catch (...) {
            log::Error("tween callback failed: unknown exception");
            core.Finish(false);
        }
    }
    list.ticking = false;
    Sweep(list);
}

size_t ActiveCount() {
    TweenList& list = List();
    size_t n = 0;
    for (auto* tweens : {&list.active, &list.added})
        for (auto& core : *tweens) n += (core->finished || core->nested) ? 0 : 1;
    return n;
}

void Clear() {
    TweenList& list = List();
    for (auto* tweens : {&list.active, &list.added})
        for (auto& core : *tweens) core->finished = true;  // silently: awaiting tasks stay suspended
    Sweep(list);
}

}  // namespace Tweens

}  // namespace eng
