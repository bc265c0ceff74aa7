#pragma once
#include <functional>
#include <vector>

#include "engine/app/FrameUpdates.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"

namespace PlinthNS {

// Moves work from SDK threads to the main thread: any thread enqueues under a lock, and once per
// frame the component drains the queue under the same lock and starts every entry, in arrival
// order, as a task on the main thread. Entries enqueued while no dispatcher exists are dropped.
class MainThreadDispatcher : public eng::Component {
public:
    using Sequence = std::function<eng::Task<>()>;

    static void Enqueue(std::function<void()> action);
    static void EnqueueSequence(Sequence sequence);
    // The kit's "one frame later": waits a frame on the main thread, then runs `action` unless
    // `guard` has died meanwhile.
    static void RunNextFrame(eng::Guard guard, std::function<void()> action);
    static bool Exists();

    void Awake() override;
    void OnDestroy() override;
    void Drain();
    size_t Pending() const;

private:
    std::vector<Sequence> _queue;
    std::vector<Sequence> _draining;  // swapped with the queue so the lock is not held while entries start
    eng::Subscription _update;
};

}  // namespace PlinthNS
