#pragma once
#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

#include "plinth/PlinthLogItem.h"

namespace PlinthNS {

// Analytics records waiting to be sent, first in, first out, at most `capacity` of them, for any
// number of threads. The records are packed one after another into one buffer that is kept from
// batch to batch and grows only when a burst outgrows it: a steady trickle of events (the
// heartbeat) is queued without going to the heap. The bound is checked and the record added under
// one lock, so racing producers cannot overfill it.
class LogQueue {
public:
    explicit LogQueue(size_t capacity);

    // False, and nothing is kept, when the queue is full.
    bool TryEnqueue(std::span<const LogField> fields);
    bool TryEnqueue(const PlinthLogItem& item);
    // Moves up to `max` of the oldest records to `out`.
    size_t DequeueUpTo(size_t max, std::vector<PlinthLogItem>& out);
    size_t Count() const;
    void Clear();

private:
    template <class Fields>
    bool Push(const Fields& fields);

    mutable std::mutex _mutex;
    // The queued records are the bytes from `_head` to the end.
    std::vector<char> _bytes;
    size_t _head = 0;
    size_t _count = 0;
    size_t _capacity;
};

}  // namespace PlinthNS
