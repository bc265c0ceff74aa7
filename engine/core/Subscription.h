#pragma once
#include <cstdint>
#include <utility>

namespace eng {

// Ends a registration (an event handler, a frame update, a timer) when it is dropped, so an owner
// that keeps its subscriptions as members cannot forget to remove one. Dropping it while the
// registered callback runs is safe: the source stops calling it at once and releases it after
// the pass. The source must outlive its subscriptions.
class [[nodiscard]] Subscription {
public:
    using Cancel = void (*)(void* source, uint64_t id) noexcept;
    using Query = bool (*)(const void* source, uint64_t id) noexcept;

    Subscription() = default;
    Subscription(void* source, uint64_t id, Cancel cancel, Query active)
        : _source(source), _id(id), _cancel(cancel), _active(active) {}
    Subscription(Subscription&& o) noexcept
        : _source(o._source), _id(std::exchange(o._id, 0)), _cancel(o._cancel), _active(o._active) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Dispose();
            _source = o._source;
            _id = std::exchange(o._id, 0);
            _cancel = o._cancel;
            _active = o._active;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Dispose(); }

    void Dispose() noexcept {
        if (_id) _cancel(_source, std::exchange(_id, 0));
    }
    // Still registered (a one-shot timer stops being active once it has fired).
    bool Active() const noexcept { return _id && _active(_source, _id); }

private:
    void* _source = nullptr;
    uint64_t _id = 0;
    Cancel _cancel = nullptr;
    Query _active = nullptr;
};

}  // namespace eng
