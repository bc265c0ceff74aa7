#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Subscription.h"

namespace eng {

// Entries that may be added and removed while a pass over them is running (the scheduler's waits,
// the tweens, event handlers, frame updates):
// - a pass visits entries in ascending `order`, ties in insertion order;
// - a removal takes effect at once: a removed entry is not visited again, not even later in the
//   pass that removed it;
// - an entry added during a pass is first visited by the next pass;
// - a removed entry's value is destroyed only when no pass runs, so a callback may remove itself
//   while it runs; values are destroyed with the list still marked busy, so that a destructor that
//   adds or removes entries only marks them instead of changing the storage being swept.
// Passes may nest (an event raised from a handler); the outermost one sweeps when it ends.
template <class T>
class CallbackList {
public:
    using Id = uint64_t;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;
    ~CallbackList() { Clear(); }

    void Reserve(size_t entries, size_t added) {
        _entries.reserve(entries);
        _added.reserve(added);
    }

    Id Add(T value, int order = 0) {
        const Id id = _next++;
        Entry entry{id, order, false, std::move(value)};
        if (_depth > 0)
            _added.push_back(std::move(entry));
        else
            InsertSorted(std::move(entry));
        return id;
    }

    // Adds an entry that is removed when the returned handle is dropped; the list must outlive it.
    Subscription Subscribe(T value, int order = 0) {
        return Subscription(
            this, Add(std::move(value), order),
            [](void* list, uint64_t id) noexcept { static_cast<CallbackList*>(list)->Remove(id); },
            [](const void* list, uint64_t id) noexcept { return static_cast<const CallbackList*>(list)->Contains(id); });
    }

    // Unknown or already removed ids are ignored; returns whether an entry was removed.
    bool Remove(Id id) noexcept {
        Entry* e = FindEntry(id);
        if (!e) return false;
        e->removed = true;
        SweepIfIdle();
        return true;
    }

    template <class Pred>
    size_t RemoveIf(Pred&& pred) {
        size_t n = 0;
        for (auto* list : {&_entries, &_added})
            for (auto& e : *list)
                if (!e.removed && pred(*e.value)) {
                    e.removed = true;
                    ++n;
                }
        if (n) SweepIfIdle();
        return n;
    }

    void Clear() noexcept {
        for (auto* list : {&_entries, &_added})
            for (auto& e : *list) e.removed = true;
        SweepIfIdle();
    }

    // The live value with this id, or null.
    T* Find(Id id) noexcept {
        Entry* e = FindEntry(id);
        return e ? &*e->value : nullptr;
    }
    bool Contains(Id id) const noexcept { return FindIn(*this, id) != nullptr; }

    // One pass: `visit(value)` (or `visit(id, value)`) for each entry present when the pass began
    // and not removed by the time its turn comes. An exception from `visit` ends the pass and
    // propagates.
    template <class Visit>
    void ForEach(Visit&& visit) {
        Busy busy(*this);
        // `_entries` keeps its size during a pass (additions wait in `_added`), so the value being
        // visited is never moved while it runs.
        const size_t count = _entries.size();
        for (size_t i = 0; i < count; ++i) {
            Entry& e = _entries[i];
            if (e.removed) continue;
            if constexpr (std::is_invocable_v<Visit&, Id, T&>)
                visit(e.id, *e.value);
            else
                visit(*e.value);
        }
    }

    // Looks at every live value, those waiting for the next pass included; `look` must not change
    // the list.
    template <class Look>
    void Peek(Look&& look) const {
        for (auto* list : {&_entries, &_added})
            for (auto& e : *list)
                if (!e.removed) look(*e.value);
    }
    template <class Pred>
    size_t CountIf(Pred&& pred) const {
        size_t n = 0;
        Peek([&](const T& value) { n += pred(value) ? 1 : 0; });
        return n;
    }
    size_t Count() const {
        return CountIf([](const T&) { return true; });
    }
    bool Running() const { return _depth > 0; }

private:
    struct Entry {
        Id id;
        int order;
        bool removed;
        std::optional<T> value;  // empty once a removed entry's value has been destroyed
    };
    struct Busy {
        CallbackList& list;
        explicit Busy(CallbackList& l) : list(l) { ++list._depth; }
        ~Busy() {
            if (--list._depth == 0) list.Sweep();
        }
    };

    template <class Self>
    static auto FindIn(Self& self, Id id) noexcept -> decltype(&self._entries[0]) {
        for (auto* list : {&self._entries, &self._added})
            for (auto& e : *list)
                if (e.id == id) return e.removed ? nullptr : &e;
        return nullptr;
    }
    Entry* FindEntry(Id id) noexcept { return FindIn(*this, id); }

    void InsertSorted(Entry entry) {
        auto at = std::upper_bound(_entries.begin(), _entries.end(), entry.order,
                                   [](int order, const Entry& e) { return order < e.order; });
        _entries.insert(at, std::move(entry));
    }

    void SweepIfIdle() noexcept {
        if (_depth == 0) Sweep();
    }

    void Sweep() noexcept {
        ++_depth;
        for (bool again = true; again;) {
            again = false;
            for (auto* list : {&_entries, &_added})
                for (size_t i = 0; i < list->size(); ++i) {
                    Entry& e = (*list)[i];
                    if (!e.removed || !e.value) continue;
                    // Moved out first: the destructor may add entries, which must not find this
                    // one half destroyed.
                    std::optional<T> doomed = std::move(e.value);
                    e.value.reset();
                    doomed.reset();
                    again = true;
                }
        }
        --_depth;
        std::erase_if(_entries, [](const Entry& e) { return e.removed; });
        if (_added.empty()) return;
        for (auto& e : _added)
            if (!e.removed) InsertSorted(std::move(e));
        _added.clear();
    }

    std::vector<Entry> _entries;
    std::vector<Entry> _added;  // added during a pass; joins `_entries` when the outermost pass ends
    Id _next = 1;
    int _depth = 0;
};

}  // namespace eng
