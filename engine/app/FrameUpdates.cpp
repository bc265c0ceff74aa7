#include "engine/app/FrameUpdates.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace eng {

FrameUpdates& FrameUpdates::Main() {
    static FrameUpdates updates;
    return updates;
}

namespace {
// Kept sorted by order; equal orders keep their registration order.
template <class List, class Entry>
void InsertSorted(List& list, Entry entry) {
    auto at = std::upper_bound(list.begin(), list.end(), entry.order,
                               [](int value, const Entry& e) { return value < e.order; });
    list.insert(at, std::move(entry));
}
}  // namespace

FrameUpdates::Id FrameUpdates::Add(std::function<void()> callback, int order) {
    Id id = _next++;
    Entry entry{id, order, std::move(callback), false};
    if (_running)
        _added.push_back(std::move(entry));
    else
        InsertSorted(_entries, std::move(entry));
    return id;
}

void FrameUpdates::Remove(Id id) noexcept {
    for (auto* list : {&_entries, &_added}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (it->id != id || it->removed) continue;
            if (_running) {
                // The callback may be the one running right now; it is dropped after the run.
                it->removed = true;
            } else {
                std::function<void()> doomed = std::move(it->callback);
                list->erase(it);
            }
            return;
        }
    }
}

void FrameUpdates::Run() {
    if (_running) return;
    _running = true;
    // `_entries` keeps its size during the loop (additions wait in `_added`), so the callback
    // being called is never moved while it runs.
    for (size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.removed) continue;
        try {
            e.callback();
        } catch (const std::exception& ex) {
            log::Error(std::string("frame update failed: ") + ex.what());
        } catch (...) {
            log::Error("frame update failed: unknown exception");
        }
    }
    // Removed callbacks are released while still "running", so that a capture whose destructor
    // adds or removes updates only marks entries instead of changing the list being swept.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < _entries.size(); ++i) {
            if (!_entries[i].removed || !_entries[i].callback) continue;
            std::function<void()> doomed = std::move(_entries[i].callback);
            _entries[i].callback = nullptr;
            again = true;
        }
    }
    _running = false;
    std::erase_if(_entries, [](const Entry& e) { return e.removed; });
    if (_added.empty()) return;
    std::vector<Entry> added;
    added.swap(_added);
    for (auto& e : added)
        if (!e.removed) InsertSorted(_entries, std::move(e));
}

void FrameUpdates::Clear() {
    if (_running) {
        for (auto& e : _entries) e.removed = true;
        _added.clear();
        return;
    }
    _entries.clear();
    _added.clear();
}

size_t FrameUpdates::Count() const {
    size_t n = 0;
    for (auto* list : {&_entries, &_added})
        for (auto& e : *list) n += e.removed ? 0 : 1;
    return n;
}

}  // namespace eng
