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
    // Queued merges, falls and props: the records that will change the board's cells.
    size_t BoardChanges() const { return _boardChanges; }

    void Push(CommandData data) {
        if (_count == _slots.size()) Grow();
        if (ChangesBoard(StateOf(data))) ++_boardChanges;
        _slots[(_head + _count) % _slots.size()] = std::move(data);
        ++_count;
    }
    // The oldest record; the queue must not be empty.
    const CommandData& Front() const { return _slots[_head]; }
    // Moves the oldest record out; the queue must not be empty.
    CommandData Pop() {
        CommandData data = std::move(_slots[_head]);
        _head = (_head + 1) % _slots.size();
        --_count;
        if (ChangesBoard(StateOf(data))) --_boardChanges;
        return data;
    }
    // Moves the oldest record of `state` to the front, the others keeping their order; false when
    // none is queued.
    bool BringForward(CState state) {
        size_t k = 0;
        while (k < _count && StateOf(_slots[(_head + k) % _slots.size()]) != state) ++k;
        if (k == _count) return false;
        CommandData moved = std::move(_slots[(_head + k) % _slots.size()]);
        for (; k > 0; --k) _slots[(_head + k) % _slots.size()] = std::move(_slots[(_head + k - 1) % _slots.size()]);
        _slots[_head] = std::move(moved);
        return true;
    }
    void Clear() {
        while (!Empty()) Pop();
        _head = 0;
    }

    static bool ChangesBoard(CState state) {
        switch (state) {
            case CState::Merge:
            case CState::Fall:
            case CState::PropShuffle:
            case CState::PropFilter:
            case CState::PropDouble: return true;
            default: return false;
        }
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
    size_t _boardChanges = 0;
};

}  // namespace game
