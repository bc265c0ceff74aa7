#pragma once
#include <any>
#include <vector>

#include "controller/ITheme.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/CallbackList.h"
#include "engine/core/Subscription.h"
#include "progress/IGlobal.h"

namespace game {

// Keeps the theme in global state, toggles it on "U2GTheme" and recolours every registered screen;
// also the dump's "theme".
class ThemeController : public ITheme, public eng::IDisposable {
public:
    static constexpr std::string_view DarkPositive = "#FFFFFF";
    static constexpr std::string_view DarkNegative = "#2C2C2C";
    static constexpr std::string_view LightPositive = "#323232";
    static constexpr std::string_view LightNegative = "#FFFFFF";

    explicit ThemeController(IGlobal& global);
    ~ThemeController() override;

    bool DarkTheme() const override;
    eng::Color GetPositivesColor() const override;
    eng::Color GetNegativesColor() const override;
    void RegisterPositive(const void* owner, std::string key, ColorCallback callback) override;
    void RegisterNegative(const void* owner, std::string key, ColorCallback callback) override;
    void RemovePositive(const void* owner, std::string_view key) override;
    void RemoveNegative(const void* owner, std::string_view key) override;
    eng::Subscription SubscribePositive(ColorCallback callback) override;
    eng::Subscription SubscribeNegative(ColorCallback callback) override;
    using ITheme::RegisterNegative;
    using ITheme::RegisterPositive;
    using ITheme::RemoveNegative;
    using ITheme::RemovePositive;
    using ITheme::SubscribeNegative;
    using ITheme::SubscribePositive;

    void Dispose() override;

private:
    // The dump shows the newest instance; an older one going away must not take its section along.
    static inline const ThemeController* s_dumpOwner = nullptr;
    void DropDumpSection();
    // A subscribed entry has no owner; only registered ones are looked up by owner and key.
    struct Entry {
        const void* owner;
        std::string key;
        ColorCallback callback;
    };
    using Set = eng::CallbackList<Entry>;
    static void Add(Set& set, const void* owner, std::string key, ColorCallback callback);
    static void Drop(Set& set, const void* owner, std::string_view key);
    static void Push(Set& set, std::string_view html);
    void OnThemeHandler(const std::any& payload);
    void Unhook();

    IGlobal* _global;
    Set _positives;
    Set _negatives;
    std::vector<eng::Subscription> _handlers;  // event handlers, removed when dropped
};

}  // namespace game
