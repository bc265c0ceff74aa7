#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/app/EventBus.h"
#include "engine/core/Math.h"
#include "engine/core/Subscription.h"

namespace game {

// The dark and the light theme: a positive (foreground) and a negative (background) colour, pushed
// to every registered callback when the theme changes. A subscribed callback lasts as long as its
// handle. A registered one is known by its owner and a key (the member-function forms use the
// method), so registering the same pair twice keeps one entry, until the pair is removed.
class ITheme {
public:
    using ColorCallback = std::function<void(const eng::Color&)>;

    virtual ~ITheme() = default;

    virtual bool DarkTheme() const = 0;
    virtual eng::Color GetPositivesColor() const = 0;
    virtual eng::Color GetNegativesColor() const = 0;
    virtual void RegisterPositive(const void* owner, std::string key, ColorCallback callback) = 0;
    virtual void RegisterNegative(const void* owner, std::string key, ColorCallback callback) = 0;
    virtual void RemovePositive(const void* owner, std::string_view key) = 0;
    virtual void RemoveNegative(const void* owner, std::string_view key) = 0;
    virtual eng::Subscription SubscribePositive(ColorCallback callback) = 0;
    virtual eng::Subscription SubscribeNegative(ColorCallback callback) = 0;

    template <class T>
    eng::Subscription SubscribePositive(T* owner, void (T::*method)(const eng::Color&)) {
        return SubscribePositive(Bind(owner, method));
    }
    template <class T>
    eng::Subscription SubscribeNegative(T* owner, void (T::*method)(const eng::Color&)) {
        return SubscribeNegative(Bind(owner, method));
    }

    template <class T>
    void RegisterPositive(T* owner, void (T::*method)(const eng::Color&)) {
        RegisterPositive(owner, eng::EventBus::MethodKey(method), Bind(owner, method));
    }
    template <class T>
    void RegisterNegative(T* owner, void (T::*method)(const eng::Color&)) {
        RegisterNegative(owner, eng::EventBus::MethodKey(method), Bind(owner, method));
    }
    template <class T>
    void RemovePositive(T* owner, void (T::*method)(const eng::Color&)) {
        RemovePositive(owner, eng::EventBus::MethodKey(method));
    }
    template <class T>
    void RemoveNegative(T* owner, void (T::*method)(const eng::Color&)) {
        RemoveNegative(owner, eng::EventBus::MethodKey(method));
    }

private:
    template <class T>
    static ColorCallback Bind(T* owner, void (T::*method)(const eng::Color&)) {
        return [owner, method](const eng::Color& c) { (owner->*method)(c); };
    }
};

}  // namespace game
