/*
 * The stored setting decides which theme is current, and the colours are derived from it on each
 * request. A theme event flips that setting and pushes the new colours to two callback sets,
 * positive first. Registered entries are found again by owner and key, whereas subscribed ones
 * live by their handle.
 */
#include "controller/ThemeController.h"

#include "core/GameEvents.h"
#include "engine/runner/Dump.h"

namespace game {

namespace {
// Text that does not parse gives a default colour here, whereas Push then calls no callback at
// all.
eng::Color Parse(std::string_view html) { return eng::Color::FromHtml(html).value_or(eng::Color{}); }
}  // namespace

ThemeController::ThemeController(IGlobal& global) : _global(&global) {
    eng::EventBus& bus = eng::EventBus::Main();
    _handlers.push_back(bus.Subscribe(events::U2GTheme::Event, this, &ThemeController::OnThemeHandler));
    // The latest controller owns the dump section. The section's lambda captures `this`, so the
    // owner has to remove it before it is destroyed.
    s_dumpOwner = this;
    eng::Dump::AddSection("theme", [this] {
        return eng::Json{{"dark", DarkTheme()},
                         {"positive", GetPositivesColor().ToHtmlRGB()},
                         {"negative", GetNegativesColor().ToHtmlRGB()}};
    });
}

ThemeController::~ThemeController() { Unhook(); }

void ThemeController::Unhook() {
    _handlers.clear();
    DropDumpSection();
}

void ThemeController::Dispose() {
    Unhook();
    _positives.Clear();
    _negatives.Clear();
}

bool ThemeController::DarkTheme() const { return _global->Dark(); }

eng::Color ThemeController::GetPositivesColor() const { return Parse(DarkTheme() ? DarkPositive : LightPositive); }

eng::Color ThemeController::GetNegativesColor() const { return Parse(DarkTheme() ? DarkNegative : LightNegative); }

void ThemeController::Add(Set& set, const void* owner, std::string key, ColorCallback callback) {
    // Registering the same owner and key again keeps the first callback and discards the new one.
    if (set.CountIf([&](const Entry& e) { return e.owner == owner && e.key == key; }) > 0) return;
    set.Add({owner, std::move(key), std::move(callback)});
}

void ThemeController::Drop(Set& set, const void* owner, std::string_view key) {
    set.RemoveIf([&](const Entry& e) { return e.owner == owner && e.key == key; });
}

void ThemeController::RegisterPositive(const void* owner, std::string key, ColorCallback callback) {
    Add(_positives, owner, std::move(key), std::move(callback));
}

void ThemeController::RegisterNegative(const void* owner, std::string key, ColorCallback callback) {
    Add(_negatives, owner, std::move(key), std::move(callback));
}

void ThemeController::RemovePositive(const void* owner, std::string_view key) { Drop(_positives, owner, key); }

void ThemeController::RemoveNegative(const void* owner, std::string_view key) { Drop(_negatives, owner, key); }

eng::Subscription ThemeController::SubscribePositive(ColorCallback callback) {
    // The null owner and empty key keep this entry apart from those registered with a real owner,
    // so their removal does not touch it.
    return _positives.Subscribe({nullptr, {}, std::move(callback)});
}

eng::Subscription ThemeController::SubscribeNegative(ColorCallback callback) {
    return _negatives.Subscribe({nullptr, {}, std::move(callback)});
}

// A callback may subscribe or drop others while it runs: a dropped one is not called again in the
// same push, a new one hears from the next change on.
void ThemeController::Push(Set& set, std::string_view html) {
    std::optional<eng::Color> color = eng::Color::FromHtml(html);
    if (!color) return;
    set.ForEach([&](Entry& e) { e.callback(*color); });
}

void ThemeController::OnThemeHandler(const std::any&) {
    bool dark = !_global->Dark();
    // Stored before the push, so a callback that asks for DarkTheme or a colour already gets the
    // new theme.
    _global->SetTheme(dark);
    Push(_positives, dark ? DarkPositive : LightPositive);
    Push(_negatives, dark ? DarkNegative : LightNegative);
}

void ThemeController::DropDumpSection() {
    // If a newer controller has taken the section over, destroying the older one must leave it in
    // place.
    if (s_dumpOwner != this) return;
    eng::Dump::RemoveSection("theme");
    s_dumpOwner = nullptr;
}

}  // namespace game
