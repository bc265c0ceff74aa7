#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/CallbackList.h"
#include "engine/core/Subscription.h"

namespace eng {

// Per-frame callbacks run by the main loop in ascending `order` (ties: registration order).
// Adding or removing during a run is safe; an added callback first runs in the next frame.
class FrameUpdates {
public:
    static FrameUpdates& Main();
    using Id = uint64_t;
    Id Add(std::function<void()> callback, int order = 0);
    // The callback runs every frame while the returned subscription lives.
    Subscription Subscribe(std::function<void()> callback, int order = 0);
    void Remove(Id id) noexcept;
    void Run();
    void Clear();
    size_t Count() const;

private:
    CallbackList<std::function<void()>> _callbacks;
};

}  // namespace eng
