// The engine kernel's own cost per frame: 200 live objects, each with a frame update, 50 running
// tweens (moves, scales, punches, a looping sequence) and tasks waiting on delays, driven exactly as
// the main loop drives them (clock, frame updates, scheduler, tweens). Also counts heap
// allocations per frame in that steady state through a replaced global operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/app/FrameUpdates.h"
#include "engine/core/Time.h"
#include "engine/runner/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Scheduler.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"

namespace {
std::atomic<size_t> gAllocations{0};
}

// g++ 12 takes the free() inside a replaced operator delete for a mismatch with new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace eng;

Task<> Heartbeat(Guard guard, int ms) {
    for (;;) co_await Delay(ms, guard);
}

struct World {
    std::vector<GameObject*> objects;
    std::vector<Subscription> updates;
    std::vector<Tween> tweens;
    Lifetime life;

    World() {
        Time() = FrameTime{};
        Time().fixedStepMs = 16;
        GameObject& root = GameObject::Create("[Node]");
        for (int i = 0; i < 200; ++i) {
            GameObject& go = GameObject::Create("Node" + std::to_string(i), &root);
            go.transform().SetLocalPosition({float(i % 5) * 1.8f, float(i / 5) * 1.8f, 10});
            objects.push_back(&go);
            Transform* t = &go.transform();
            updates.push_back(FrameUpdates::Main().Subscribe([t] {
                Vec3 p = t->LocalPosition();
                p.z = 10 + float(Time().frameCount % 2) * 0.001f;
                t->SetLocalPosition(p);
            }));
        }
        for (int i = 0; i < 50; ++i) {
            Transform& t = objects[size_t(i)]->transform();
            switch (i % 5) {
                case 0: tweens.push_back(Tweens::DoLocalMoveX(t, 8, 0.6f).SetLoops(-1)); break;
                case 1: tweens.push_back(Tweens::DoScale(t, 1.12f, 0.33f).SetLoops(-1)); break;
                case 2:
                    tweens.push_back(Tweens::DoPunchScale(t, {0.1f, 0.1f, 0.1f}, 0.5f, 1, 0).SetLoops(-1));
                    break;
                case 3:
                    tweens.push_back(Tweens::DoPunchRotation(t, {0, 90, 0}, 0.33f, 10, 1).SetLoops(-1));
                    break;
                case 4: {
                    Sequence s = Tweens::NewSequence();
                    s.Insert(0, Tweens::DoPunchScale(t, {0.2f, 0.2f, 0.2f}, 1, 1, 1)).AppendInterval(0.2f);
                    s.SetLoops(-1);
                    tweens.push_back(s);
                    break;
                }
            }
        }
        for (int i = 0; i < 20; ++i) Heartbeat(life.GetGuard(), 100 + 10 * i).Forget();
    }
    ~World() {
        updates.clear();  // before the objects they move go
        life.End();
        DestroyDetachedTasks();
        Scheduler::Main().Clear();
        Tweens::Clear();
        SceneManager::Reset();
    }
    static void Frame() {
        Time().Advance(0.016);
        Engine::StepGameTime();
    }
};

void BM_EngineFrame(benchmark::State& state) {
    World world;
    for (int i = 0; i < 300; ++i) World::Frame();  // reach the steady state (vectors at full size)
    const size_t before = gAllocations.load();
    int64_t frames = 0;
    for (auto _ : state) {
        World::Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(gAllocations.load() - before) / double(frames ? frames : 1));
    state.counters["tweens"] = double(Tweens::ActiveCount());
    state.counters["waits"] = double(Scheduler::Main().PendingCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
