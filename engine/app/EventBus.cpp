/*
 * Keeps named handlers in one flat CallbackList and finds them by comparing names and groups, so a
 * raise, removal or count tests entries rather than looking up an index. Registering copies the
 * name, group and key into the entry, so callers may pass temporary strings.
 */
#include "engine/app/EventBus.h"

namespace eng {

EventBus& EventBus::Main() {
    static EventBus bus;
    return bus;
}

void EventBus::Register(std::string_view name, std::string_view group, const void* owner, std::string key,
                        Handler handler) {
    _entries.Add(Entry{std::string(name), std::string(group), std::move(key), owner, std::move(handler)});
}

Subscription EventBus::Subscribe(std::string_view name, std::string_view group, const void* owner, std::string key,
                                Handler handler) {
    return _entries.Subscribe(Entry{std::string(name), std::string(group), std::move(key), owner, std::move(handler)});
}

void EventBus::Remove(std::string_view name, std::string_view group, const void* owner, std::string_view key) {
    // All four fields must match: the same owner and key under another name or group stay
    // registered.
    _entries.RemoveIf([&](const Entry& e) {
        return e.owner == owner && e.key == key && e.name == name && e.group == group;
    });
}

void EventBus::RemoveAll(const void* owner) {
    // A null owner matches every handler that was subscribed without one.
    _entries.RemoveIf([owner](const Entry& e) { return e.owner == owner; });
}

void EventBus::Raise(std::string_view name, const std::any& payload, std::string_view group) {
    _entries.ForEach([&](Entry& e) {
        if (e.name == name && e.group == group) e.handler(payload);
    });
}

size_t EventBus::HandlerCount(std::string_view name, std::string_view group) const {
    return _entries.CountIf([&](const Entry& e) { return e.name == name && e.group == group; });
}

void EventBus::Clear() { _entries.Clear(); }

}  // namespace eng
