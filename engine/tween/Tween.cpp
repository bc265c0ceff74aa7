#include "engine/tween/Tween.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenCore.h"

namespace eng {

namespace {

// A tween in the list. Once finished it leaves the list, which drops its callbacks (and what
// they capture) even while a handle keeps the tween itself; the list releases them outside any
// callback, so a capture whose destructor uses the tween library is safe.
struct Playing {
    std::shared_ptr<detail::TweenCore> core;
    explicit Playing(std::shared_ptr<detail::TweenCore> c) : core(std::move(c)) {}
    Playing(Playing&&) noexcept = default;
    Playing& operator=(Playing&&) noexcept = default;
    ~Playing() {
        if (core && core->finished && !core->nested) core->ReleaseCallbacks();
    }
};

struct PlayingList : CallbackList<Playing> {
    PlayingList() { Reserve(256, 64); }
};

CallbackList<Playing>& List() {
    static PlayingList list;
    return list;
}

bool Gone(const Playing& p) { return p.core->finished || p.core->nested; }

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

// Tweens start and end with every move: their blocks come from the pool.
template <class Core, class... Args>
std::shared_ptr<Core> Make(Args&&... args) {
    return std::allocate_shared<Core>(PoolAllocator<Core>(), std::forward<Args>(args)...);
}

Tween Start(std::shared_ptr<detail::TweenCore> core, Guard target) {
    core->target = std::move(target);
    List().Add(Playing(core));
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
    return Start(Make<detail::ValueTween<float>>(std::move(get), std::move(set), end, seconds),
                 std::move(target));
}

Tween ToVec2(Guard target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float seconds) {
    return Start(Make<detail::ValueTween<Vec2>>(std::move(get), std::move(set), end, seconds),
                 std::move(target));
}

Tween ToVec3(Guard target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float seconds) {
    return Start(Make<detail::ValueTween<Vec3>>(std::move(get), std::move(set), end, seconds),
                 std::move(target));
}

Tween ToColor(Guard target, std::function<Color()> get, std::function<void(Color)> set, Color end, float seconds) {
    return Start(Make<detail::ValueTween<Color>>(std::move(get), std::move(set), end, seconds),
                 std::move(target));
}

Tween Punch(Guard target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float seconds,
            int vibrato, float elasticity) {
    return Start(Make<detail::PunchTween>(std::move(get), std::move(set), punch, seconds, vibrato,
                                                      elasticity),
                 std::move(target));
}

Sequence NewSequence() {
    auto core = Make<detail::SequenceCore>();
    List().Add(Playing(core));
    return Sequence(std::move(core));
}

int Kill(std::string_view id, bool complete) {
    // Only the tweens playing when the call began: a completion callback may start new ones.
    PoolVector<std::shared_ptr<detail::TweenCore>> doomed;
    List().Peek([&](const Playing& p) {
        if (!Gone(p) && p.core->id == id) doomed.push_back(p.core);
    });
    int killed = 0;
    for (auto& core : doomed) {
        if (core->finished) continue;  // ended by an earlier kill's callback
        core->Kill(complete);
        ++killed;
    }
    return killed;
}

void Tick() {
    auto& list = List();
    if (list.Running()) return;
    const FrameTime& time = Time();
    list.ForEach([&](Playing& p) {
        detail::TweenCore& core = *p.core;
        if (Gone(p)) return;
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
    });
    list.RemoveIf(Gone);
}

size_t ActiveCount() { return List().CountIf([](const Playing& p) { return !Gone(p); }); }

std::optional<double> NextStartIn() {
    const FrameTime& time = Time();
    std::optional<double> soonest;
    List().Peek([&](const Playing& p) {
        const detail::TweenCore& core = *p.core;
        if (Gone(p)) return;
        double wait = 0;
        if (core.TargetAlive() && core.elapsed < core.delay) {
            if (!core.unscaled && time.timeScale <= 0) return;  // game time stands still
            wait = (core.delay - core.elapsed) / (core.unscaled ? 1.0 : double(time.timeScale));
        }
        if (!soonest || wait < *soonest) soonest = wait;
    });
    return soonest;
}

void Clear() {
    // Silently: tasks awaiting the tweens stay suspended.
    List().RemoveIf([](const Playing& p) {
        p.core->finished = true;
        return true;
    });
}

}  // namespace Tweens

}  // namespace eng
