/*
 * Packs log records into one byte buffer as length-prefixed text and unpacks them in the same
 * order. Push measures a record, then appends it at the end under the lock; DequeueUpTo reads from
 * `_head` and moves it past each record taken. The room before `_head` is reclaimed when the next
 * record would not fit, or at once when the queue runs empty.
 */
#include "plinth/LogQueue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace PlinthNS {

namespace {

// Room for a few hundred ordinary events before the buffer first has to grow.
constexpr size_t kInitialBytes = 16 * 1024;

// A record is its field count, then each key and value as a length and its bytes.
using Length = uint32_t;

std::string_view KeyOf(const LogField& f) { return f.key; }
std::string_view ValueOf(const LogField& f) { return f.value; }
std::string_view KeyOf(const std::pair<std::string, std::string>& f) { return f.first; }
std::string_view ValueOf(const std::pair<std::string, std::string>& f) { return f.second; }

// Lengths go through memcpy because texts of any size come before them, so they may lie at
// unaligned addresses.
void Put(char*& at, Length n) {
    std::memcpy(at, &n, sizeof n);
    at += sizeof n;
}
void Put(char*& at, std::string_view text) {
    Put(at, Length(text.size()));
    std::memcpy(at, text.data(), text.size());
    at += text.size();
}
Length TakeLength(const char*& at) {
    Length n;
    std::memcpy(&n, at, sizeof n);
    at += sizeof n;
    return n;
}
// Nothing is checked against the end of the buffer: the reads must mirror the order in which Push
// wrote.
std::string TakeText(const char*& at) {
    const Length n = TakeLength(at);
    std::string text(at, n);
    at += n;
    return text;
}

}  // namespace

LogQueue::LogQueue(size_t capacity) : _capacity(capacity) { _bytes.reserve(kInitialBytes); }

bool LogQueue::TryEnqueue(std::span<const LogField> fields) { return Push(fields); }

bool LogQueue::TryEnqueue(const PlinthLogItem& item) { return Push(item.data); }

template <class Fields>
bool LogQueue::Push(const Fields& fields) {
    // Must add up to exactly what the Put calls below write. One field "a" = "bc" needs 4 for the
    // count, 8 for two lengths and 3 for the text: 15 bytes.
    size_t need = sizeof(Length);
    for (const auto& f : fields) need += 2 * sizeof(Length) + KeyOf(f).size() + ValueOf(f).size();
    std::lock_guard lock(_mutex);
    if (_count >= _capacity) return false;
    if (_bytes.size() + need > _bytes.capacity() && _head > 0) {
        // Sent records leave their room at the front: move the waiting ones down before growing.
        _bytes.erase(_bytes.begin(), _bytes.begin() + std::ptrdiff_t(_head));
        _head = 0;
    }
    // Tested again because the move above may have made enough room. Doubling keeps growth rare;
    // the other bound covers a record larger than that.
    if (_bytes.size() + need > _bytes.capacity()) _bytes.reserve(std::max(_bytes.capacity() * 2, _bytes.size() + need));
    const size_t at = _bytes.size();
    _bytes.resize(at + need);
    char* out = _bytes.data() + at;
    Put(out, Length(std::size(fields)));
    for (const auto& f : fields) {
        Put(out, KeyOf(f));
        Put(out, ValueOf(f));
    }
    ++_count;
    return true;
}

size_t LogQueue::DequeueUpTo(size_t max, std::vector<PlinthLogItem>& out) {
    std::lock_guard lock(_mutex);
    size_t n = 0;
    for (; n < max && _count > 0; ++n, --_count) {
        const char* at = _bytes.data() + _head;
        PlinthLogItem item;
        const Length fields = TakeLength(at);
        item.data.reserve(fields);
        for (Length i = 0; i < fields; ++i) {
            // Taken in a statement of its own: the order in which call arguments are evaluated is
            // not fixed, and the key has to be read before the value.
            std::string key = TakeText(at);
            item.data.emplace_back(std::move(key), TakeText(at));
        }
        _head = size_t(at - _bytes.data());
        out.push_back(std::move(item));
    }
    if (_count == 0) {
        // clear() keeps the capacity, so the next batch fills the same memory.
        _bytes.clear();
        _head = 0;
    }
    return n;
}

size_t LogQueue::Count() const {
    std::lock_guard lock(_mutex);
    return _count;
}

void LogQueue::Clear() {
    std::lock_guard lock(_mutex);
    _bytes.clear();
    _head = 0;
    _count = 0;
}

}  // namespace PlinthNS
