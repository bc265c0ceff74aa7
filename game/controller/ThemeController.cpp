#include "controller/ThemeController.h"

#include <algorithm>

#include "core/GameEvents.h"
#include "engine/runner/Dump.h"

namespace game {

namespace {
eng::Color Parse(std::string_view html) { return eng::Color::FromHtml(html).value_or(eng::Color{}); }
}  // namespace

ThemeController::ThemeController(IGlobal& global) : _global(&global) {
    eng::EventBus& bus = eng::EventBus::Main();
    _handlers.push_back(bus.Subscribe(events::U2GTheme::Event, this, &ThemeController::OnThemeHandler));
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
    _positives.clear();
    _negatives.clear();
}

bool ThemeController::DarkTheme() const { return _global->Dark(); }

eng::Color ThemeController::GetPositivesColor() const { return Parse(DarkTheme() ? DarkPositive : LightPositive); }

eng::Color ThemeController::GetNegativesColor() const { return Parse(DarkTheme() ? DarkNegative : LightNegative); }

void ThemeController::Add(std::vector<Entry>& set, const void* owner, std::string key, ColorCallback callback) {
    auto it = std::find_if(set.begin(), set.end(), [&](const Entry& e) { return e.owner == owner && e.key == key; });
    if (it != set.end()) return;
    set.push_back({owner, std::move(key), std::move(callback)});
}

void ThemeController::Drop(std::vector<Entry>& set, const void* owner, std::string_view key) {
    std::erase_if(set, [&](const Entry& e) { return e.owner == owner && e.key == key; });
}

void ThemeController::RegisterPositive(const void* owner, std::string key, ColorCallback callback) {
    Add(_positives, owner, std::move(key), std::move(callback));
}

void ThemeController::RegisterNegative(const void* owner, std::string key, ColorCallback callback) {
    Add(_negatives, owner, std::move(key), std::move(callback));
}

void ThemeController::RemovePositive(const void* owner, std::string_view key) { Drop(_positives, owner, key); }

void ThemeController::RemoveNegative(const void* owner, std::string_view key) { Drop(_negatives, owner, key); }

// A callback may register or remove others while it runs, so each push walks a copy of its set.
void ThemeController::Push(const std::vector<Entry>& set, std::string_view html) {
    std::vector<Entry> callbacks = set;
    for (const Entry& e : callbacks) {
        std::optional<eng::Color> color = eng::Color::FromHtml(html);
        if (color) e.callback(*color);
    }
}

void ThemeController::OnThemeHandler(const std::any&) {
    bool dark = !_global->Dark();
    _global->SetTheme(dark);
    Push(_positives, dark ? DarkPositive : LightPositive);
    Push(_negatives, dark ? DarkNegative : LightNegative);
}

void ThemeController::DropDumpSection() {
    if (s_dumpOwner != this) return;
    eng::Dump::RemoveSection("theme");
    s_dumpOwner = nullptr;
}

}  // namespace game
