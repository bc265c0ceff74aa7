#pragma once
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Scheduler.h"
#include "engine/task/Task.h"

namespace eng {

// Keeps component instances (balls, lines, effects, sounds) made ahead of need and hands them out
// again, so that nothing is created or destroyed during play. `T` is a Component. Renting takes the
// longest-pooled instance (or makes one) and activates it; returning deactivates it and keeps it.
// The pool does not own what it hands out: instances live in the scene like any object, and an
// instance destroyed from outside is simply forgotten.
template <class T>
class ObjectPool {
public:
    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    virtual ~ObjectPool() = default;

    T& Rent() {
        while (!_pooled.empty()) {
            Pooled p = _pooled.front();
            _pooled.erase(_pooled.begin());
            if (!p.alive.Alive()) continue;
            OnBeforeRent(*p.instance);
            return *p.instance;
        }
        T& fresh = CreateInstance();
        OnBeforeRent(fresh);
        return fresh;
    }

    // A second return of the same instance is ignored: it would later be rented out twice.
    void Return(T& instance) {
        if (!instance.gameObject().GetGuard().Alive()) return;
        for (const Pooled& p : _pooled)
            if (p.instance == &instance) return;
        OnBeforeReturn(instance);
        _pooled.push_back({&instance, instance.gameObject().GetGuard()});
    }

    // Fills the pool up to `count` instances (the shortfall is counted when called), making at most
    // `perFrame` in each frame; the first batch is made at once and the task completes with the
    // last one. A pool disposed or destroyed meanwhile ends the task with TaskCancelled (which a
    // fire-and-forget start does not log).
    Task<> PreloadAsync(int count, int perFrame) {
        if (!_life) _life.emplace();
        return Preload(this, _life->GetGuard(), count - int(PooledCount()), std::max(1, perFrame));
    }

    size_t PooledCount() const {
        return size_t(std::count_if(_pooled.begin(), _pooled.end(), [](const Pooled& p) { return p.alive.Alive(); }));
    }

    // Destroys every pooled instance (rented ones are left to their holders) and stops a preload.
    void DisposePool() {
        _life.reset();
        std::vector<Pooled> pooled;
        pooled.swap(_pooled);
        for (const Pooled& p : pooled)
            if (p.alive.Alive()) GameObject::Destroy(p.instance->gameObject());
    }

protected:
    virtual T& CreateInstance() = 0;
    virtual void OnBeforeRent(T& instance) { instance.gameObject().SetActive(true); }
    virtual void OnBeforeReturn(T& instance) { instance.gameObject().SetActive(false); }

private:
    struct Pooled {
        T* instance;
        Guard alive;  // the instance's object
    };

    static Task<> Preload(ObjectPool* pool, Guard guard, int needed, int perFrame) {
        while (needed > 0) {
            for (int made = 0; made < perFrame && needed > 0; ++made, --needed) pool->Return(pool->CreateInstance());
            if (needed > 0) co_await NextFrameIfOutOfTime(guard);
        }
    }

    std::vector<Pooled> _pooled;
    std::optional<Lifetime> _life;  // guards running preloads; ends with the pool or its disposal
};

}  // namespace eng
