#include "ui/ScreenDump.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/ConstGame.h"
#include "engine/core/Platform.h"
#include "engine/format/Json.h"
#include "engine/runner/Dump.h"
#include "engine/runner/ScriptRunner.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/GameUI.h"
#include "ui/LevelBar.h"

namespace game {

namespace {

std::vector<std::string>& Screens() {
    static std::vector<std::string> screens;
    return screens;
}

// Names made by the runner's rule from a view's field: a capital, then letters and digits.
bool FollowsNamingRule(const std::string& name) {
    return !name.empty() && std::isupper(static_cast<unsigned char>(name[0])) &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Depth first, as scripts find objects, so the first object of a name is the one a script
// addresses; objects that are not shown are left out.
template <class Visit>
void Walk(eng::GameObject& object, Visit& visit) {
    if (!object.ActiveSelf()) return;
    visit(object);
    for (const auto& child : object.Children()) Walk(*child, visit);
}

// Each tracked screen's root as GameObject::Find finds a name (the first object of that name, depth
// first, in the active scene and then among the survivors), all in one walk of the scene rather
// than a walk per screen: scripts may write a dump every frame.
std::vector<eng::GameObject*> ScreenRoots() {
    const std::vector<std::string>& names = Screens();
    std::vector<eng::GameObject*> found(names.size(), nullptr);
    size_t left = names.size();
    auto visit = [&](auto& self, eng::GameObject& object) -> void {
        if (left == 0 || object.Destroyed()) return;
        for (size_t i = 0; i < names.size(); ++i)
            if (!found[i] && object.Name() == names[i]) {
                found[i] = &object;
                --left;
            }
        for (const auto& child : object.Children()) self(self, *child);
    };
    for (eng::Scene* scene : {&eng::SceneManager::ActiveScene(), &eng::SceneManager::Survivors()})
        for (const auto& root : scene->Roots()) visit(visit, *root);
    return found;
}

template <class Entry>
eng::Json Collect(Entry entry) {
    eng::Json out = eng::Json::object();
    const std::vector<eng::GameObject*> roots = ScreenRoots();
    for (size_t i = 0; i < roots.size(); ++i) {
        const std::string& screen = Screens()[i];
        eng::GameObject* root = roots[i];
        if (!root || !root->ActiveInHierarchy()) continue;
        auto visit = [&](eng::GameObject& object) {
            if (object.Name() == screen || !FollowsNamingRule(object.Name())) return;
            std::string key = screen + "/" + object.Name();
            if (out.contains(key)) return;
            if (std::optional<eng::Json> value = entry(object)) out[key] = std::move(*value);
        };
        Walk(*root, visit);
    }
    return out;
}

eng::Json ScreensSection() {
    eng::Json out = eng::Json::object();
    const std::vector<eng::GameObject*> roots = ScreenRoots();
    for (size_t i = 0; i < roots.size(); ++i) out[Screens()[i]] = roots[i] && roots[i]->ActiveInHierarchy();
    return out;
}

eng::Json TextsSection() {
    return Collect([](eng::GameObject& object) -> std::optional<eng::Json> {
        auto* text = object.GetComponent<eng::Text>();
        if (!text || !text->Enabled()) return std::nullopt;
        return eng::Json(text->GetText());
    });
}

eng::Json ButtonsSection() {
    return Collect([](eng::GameObject& object) -> std::optional<eng::Json> {
        auto* button = object.GetComponent<eng::Button>();
        if (!button) return std::nullopt;
        return eng::Json{{"enabled", button->Enabled()}, {"interactable", button->Interactable()}};
    });
}

eng::Json Point(eng::Vec2 p) { return eng::Json::array({p.x, p.y}); }

// Where a touch must land, in the pixels pointer input uses, for a driver outside the game (a
// browser test) that aims real touches: each board cell's centre in the order "board" lists the
// cells (null before the board exists) and the box of each shown button as [left, top, right, bottom].
eng::Json LayoutSection() {
    const eng::Int2 screen = eng::Platform::ScreenSize();
    eng::Json cells = eng::Json::array();
    if (const eng::CellToScreen& toScreen = eng::GetCellToScreen()) {
        for (int y = 0; y < ConstGame::Row; ++y)
            for (int x = 0; x < ConstGame::Column; ++x) {
                const std::optional<eng::Vec2> centre = toScreen(x, y);
                cells.push_back(centre ? Point(*centre) : eng::Json(nullptr));
            }
    }
    eng::Json buttons = Collect([](eng::GameObject& object) -> std::optional<eng::Json> {
        auto* rect = object.GetComponent<eng::RectTransform>();
        if (!object.GetComponent<eng::Button>() || !rect) return std::nullopt;
        const eng::RectTransform::Box box = rect->ScreenRect();
        return eng::Json::array({box.min.x, box.min.y, box.max.x, box.max.y});
    });
    return eng::Json{{"screen", eng::Json::array({screen.x, screen.y})}, {"cells", cells}, {"buttons", buttons}};
}

eng::Json LevelBarSection() {
    eng::GameObject* root = eng::GameObject::Find("GameUI");
    GameUI* view = root ? root->GetComponent<GameUI>() : nullptr;
    LevelBar* bar = view ? view->GetLevelBar() : nullptr;
    return bar ? eng::Json(bar->TargetFill()) : eng::Json(nullptr);
}

}  // namespace

void ScreenDump::Install() {
    eng::Dump::AddSection("screens", ScreensSection);
    eng::Dump::AddSection("texts", TextsSection);
    eng::Dump::AddSection("buttons", ButtonsSection);
    eng::Dump::AddSection("levelbar", LevelBarSection);
    eng::Dump::AddSection("layout", LayoutSection);
}

void ScreenDump::Track(std::string name) {
    std::vector<std::string>& screens = Screens();
    if (std::find(screens.begin(), screens.end(), name) == screens.end()) screens.push_back(std::move(name));
}

}  // namespace game
