#pragma once
#include <any>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Subscription.h"

namespace eng {

// Payload test used by handlers: `if (auto e = As<GameLevelUp>(arg)) ...`.
template <class T>
const T* As(const std::any& payload) { return std::any_cast<T>(&payload); }

// Named events in groups, dispatched synchronously in registration order. A handler added while an
// event is being dispatched is first called by the next raise. A handler removed during a dispatch
// is not called again, not even later in that same dispatch (its owner may be gone already); its
// entry is swept when the outermost dispatch ends. An exception thrown by a handler propagates to
// the raiser.
class EventBus {
public:
    static constexpr std::string_view DefaultGroup = "default";
    using Handler = std::function<void(const std::any&)>;

    static EventBus& Main();

    // A handler is identified by (owner, key) for removal; `key` is any value the owner picks
    // (the member-function overloads use the method pointer).
    void Register(std::string_view name, std::string_view group, const void* owner, std::string key, Handler handler);
    void Remove(std::string_view name, std::string_view group, const void* owner, std::string_view key);
    // Removes every handler of `owner` (handy in disposal).
    void RemoveAll(const void* owner);

    template <class T>
    void Register(std::string_view name, T* owner, void (T::*method)(const std::any&),
                  std::string_view group = DefaultGroup) {
        Register(name, group, owner, MethodKey(method), [owner, method](const std::any& a) { (owner->*method)(a); });
    }
    template <class T>
    void Remove(std::string_view name, T* owner, void (T::*method)(const std::any&),
                std::string_view group = DefaultGroup) {
        Remove(name, group, owner, MethodKey(method));
    }

    // The handler stays registered while the returned subscription lives; dropping it removes it.
    Subscription Subscribe(std::string_view name, Handler handler, std::string_view group = DefaultGroup) {
        return Subscribe(name, group, nullptr, {}, std::move(handler));
    }
    template <class T>
    Subscription Subscribe(std::string_view name, T* owner, void (T::*method)(const std::any&),
                           std::string_view group = DefaultGroup) {
        return Subscribe(name, group, owner, MethodKey(method), [owner, method](const std::any& a) { (owner->*method)(a); });
    }

    void Raise(std::string_view name, const std::any& payload = {}, std::string_view group = DefaultGroup);
    size_t HandlerCount(std::string_view name, std::string_view group = DefaultGroup) const;
    void Clear();

    template <class M>
    static std::string MethodKey(M method) {
        std::string key(sizeof(M), '\0');
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

private:
    struct Entry {
        std::string name, group, key;
        const void* owner;
        Handler handler;
    };
    Subscription Subscribe(std::string_view name, std::string_view group, const void* owner, std::string key,
                           Handler handler);
    CallbackList<Entry> _entries;
};

}  // namespace eng
