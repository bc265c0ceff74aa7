#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "handler/CommandRecords.h"

namespace game {

// First-in, first-out ring of command records. Its storage only grows, so the touch samples of
// every frame cycle through the same slots without touching the heap.
class CommandQueue {
public:
    explicit CommandQueue(size_t capacity = 64) : _slots(capacity) {}

    bool Empty() const { return _count == 0; }
    size_t Size() const { return _count; }

    void Push(CommandData data) {
        if (_count == _slots.size()) Grow();
        _slots[(_head + _count) % _slots.size()] = std::move(data);
        ++_count;
    }
    // Moves the oldest record out; the queue must not be empty.
    CommandData Pop() {
        CommandData data = std::move(_slots[_head]);
        _head = (_head + 1) % _slots.size();
        --_count;
        return data;
    }
    void Clear() {
        while (!Empty()) Pop();
        _head = 0;
    }

private:
    void Grow() {
        std::vector<CommandData> bigger(_slots.size() * 2);
        for (size_t i = 0; i < _count; ++i) bigger[i] = std::move(_slots[(_head + i) % _slots.size()]);
        _slots.swap(bigger);
        _head = 0;
    }

    std::vector<CommandData> _slots;
    size_t _head = 0;
    size_t _count = 0;
};

}  // namespace game
