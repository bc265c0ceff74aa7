#pragma once
// The real game booted headless (GameFixture), plus what the screen tests need: clicks that go
// through the pointer and the UI's hit-testing as a player's would, the dump's screen sections and
// a log of the events raised.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <any>
#include <initializer_list>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Settings.h"
#include "engine/runner/EngineScriptHost.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace ui_test {

class UiGameTest : public game_test::GameFixture {
protected:
    void TearDown() override {
        GameFixture::TearDown();
        eng::Settings::Clear();
    }

    // Ends this game and empties its data folder, for a table of cases that each boot afresh.
    void Restart() {
        TearDown();
        for (const auto& entry : std::filesystem::directory_iterator(_dir.Path())) std::filesystem::remove_all(entry);
    }

    // Before Boot: the test advert SDK fills no advert, so a prop without a free use opens the tip.
    void NoAdverts() {
        std::filesystem::path file = _dir / "settings.json";
        std::ofstream(file) << R"({"ads": {"fill": 0}})";
        eng::Settings::Load(file);
    }

    // The object a script's "SCREEN/NAME" names; fails the test when there is none.
    eng::GameObject* Find(const std::string& path) {
        size_t slash = path.find('/');
        eng::GameObject* object = nullptr;
        auto error = eng::FindScreenObject(path.substr(0, slash), path.substr(slash + 1), object);
        EXPECT_FALSE(error) << *error;
        return object;
    }
    // The same object whether or not it is shown (a screen's part while the screen is hidden).
    eng::GameObject* FindAny(const std::string& path) {
        size_t slash = path.find('/');
        eng::GameObject* root = eng::GameObject::Find(path.substr(0, slash));
        eng::GameObject* object = root ? root->FindDeep(path.substr(slash + 1)) : nullptr;
        EXPECT_NE(object, nullptr) << "no " << path;
        return object;
    }
    // `child` is a path below the found object ("Ball1" then "Label").
    template <class T>
    T* Part(const std::string& path, std::string_view child = {}) {
        eng::GameObject* object = FindAny(path);
        if (object && !child.empty()) object = object->FindChild(child);
        T* part = object ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(part, nullptr) << path << " " << child;
        return part;
    }

    // A tap in the middle of the object: a press in one frame, the release in the next.
    void Click(const std::string& path) {
        eng::GameObject* object = Find(path);
        auto* rect = object ? object->GetComponent<eng::RectTransform>() : nullptr;
        ASSERT_NE(rect, nullptr) << path << " is not a UI object";
        eng::RectTransform::Box box = rect->ScreenRect();
        Press(box.Center());
        Release();
    }

    eng::Json Screens() { return Dump()["screens"]; }
    bool Shown(const std::string& screen) { return Screens()[screen].get<bool>(); }
    // The screens shown besides the game screen.
    std::vector<std::string> Overlays() {
        std::vector<std::string> out;
        const eng::Json screens = Screens();
        for (auto& [name, on] : screens.items())
            if (on.get<bool>() && name != "GameUI" && name != "Loading") out.push_back(name);
        return out;
    }
    eng::Json Texts() { return Dump()["texts"]; }
    eng::Json Buttons() { return Dump()["buttons"]; }

    // Records each raise of `names` (and, for "U2UChangeUI", its open flag and screen) in `Events`.
    void Log(std::initializer_list<std::string> names) {
        for (const std::string& name : names) {
            eng::EventBus::Main().Register(name, eng::EventBus::DefaultGroup, this, "ui_test.log",
                                           [this, name](const std::any& payload) {
                                               std::string entry = name;
                                               if (auto* change = eng::As<game::events::U2UChangeUI>(payload))
                                                   entry += std::string(change->Open ? " open " : " close ") + change->Name;
                                               Events.push_back(entry);
                                           });
        }
    }
    int Count(const std::string& entry) const { return int(std::count(Events.begin(), Events.end(), entry)); }

    std::vector<std::string> Events;
};

}  // namespace ui_test
