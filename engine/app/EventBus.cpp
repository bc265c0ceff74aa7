#include "engine/app/EventBus.h"

#include <algorithm>

namespace eng {

EventBus& EventBus::Main() {
    static EventBus bus;
    return bus;
}

void EventBus::Register(std::string_view name, std::string_view group, const void* owner, std::string key,
                        Handler handler) {
    Entry e{std::string(name), std::string(group), std::move(key), owner, std::move(handler)};
    if (_dispatchDepth > 0) {
        _pending.push_back(std::move(e));
        _needsSweep = true;
    } else {
        _entries.push_back(std::move(e));
    }
}

void EventBus::Remove(std::string_view name, std::string_view group, const void* owner, std::string_view key) {
    bool any = false;
    for (auto* list : {&_entries, &_pending})
        for (auto& e : *list)
            if (!e.removed && e.owner == owner && e.key == key && e.name == name && e.group == group) {
                e.removed = true;
                any = true;
            }
    if (!any) return;
    _needsSweep = true;
    if (_dispatchDepth == 0) Sweep();
}

void EventBus::RemoveAll(const void* owner) {
    bool any = false;
    for (auto* list : {&_entries, &_pending})
        for (auto& e : *list)
            if (!e.removed && e.owner == owner) {
                e.removed = true;
                any = true;
            }
    if (!any) return;
    _needsSweep = true;
    if (_dispatchDepth == 0) Sweep();
}

void EventBus::Raise(std::string_view name, const std::any& payload, std::string_view group) {
    struct Depth {
        EventBus& bus;
        explicit Depth(EventBus& b) : bus(b) { ++bus._dispatchDepth; }
        ~Depth() {
            if (--bus._dispatchDepth == 0 && bus._needsSweep) bus.Sweep();
        }
    } depth(*this);
    // Only the handlers registered before this raise: `_entries` does not grow during a dispatch,
    // so the handler being called is never moved while it runs.
    const size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = _entries[i];
        if (e.removed || e.name != name || e.group != group) continue;
        e.handler(payload);
    }
}

size_t EventBus::HandlerCount(std::string_view name, std::string_view group) const {
    size_t n = 0;
    for (auto* list : {&_entries, &_pending})
        for (auto& e : *list) n += (!e.removed && e.name == name && e.group == group) ? 1 : 0;
    return n;
}

void EventBus::Clear() {
    for (auto* list : {&_entries, &_pending})
        for (auto& e : *list) e.removed = true;
    _needsSweep = true;
    if (_dispatchDepth == 0) Sweep();
}

void EventBus::Sweep() {
    // Handlers are released as if a dispatch were running, so that a capture whose destructor
    // registers or removes handlers only marks entries instead of changing the lists being swept.
    ++_dispatchDepth;
    for (bool again = true; again;) {
        again = false;
        for (auto* list : {&_entries, &_pending})
            for (size_t i = 0; i < list->size(); ++i) {
                Entry& e = (*list)[i];
                if (!e.removed || !e.handler) continue;
                Handler doomed = std::move(e.handler);
                e.handler = nullptr;
                again = true;
            }
    }
    --_dispatchDepth;
    _needsSweep = false;
    std::erase_if(_entries, [](const Entry& e) { return e.removed; });
    for (auto& e : _pending)
        if (!e.removed) _entries.push_back(std::move(e));
    _pending.clear();
}

}  // namespace eng
