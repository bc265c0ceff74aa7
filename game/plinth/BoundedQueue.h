#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace PlinthNS {

// A first-in, first-out queue for any number of threads, holding at most `capacity` items. The
// bound is checked and the item added under one lock, so racing producers cannot overfill it.
template <class T>
class BoundedQueue {
public:
    explicit BoundedQueue(size_t capacity) : _capacity(capacity) {}

    bool TryEnqueue(T item) {
        std::lock_guard lock(_mutex);
        if (_items.size() >= _capacity) return false;
        _items.push_back(std::move(item));
        return true;
    }
    // Moves up to `max` of the oldest items to `out`.
    size_t DequeueUpTo(size_t max, std::vector<T>& out) {
        std::lock_guard lock(_mutex);
        size_t n = 0;
        while (n < max && !_items.empty()) {
            out.push_back(std::move(_items.front()));
            _items.pop_front();
            ++n;
        }
        return n;
    }
    size_t Count() const {
        std::lock_guard lock(_mutex);
        return _items.size();
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _items.clear();
    }

private:
    mutable std::mutex _mutex;
    std::deque<T> _items;
    size_t _capacity;
};

}  // namespace PlinthNS
