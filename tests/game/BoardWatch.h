#pragma once
// The board's invariant as the player meets it, for tests that play: input counts as open while
// touch input or any of the four prop buttons would accept the hand.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "controller/ITouch.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "node/INode.h"
#include "progress/ILevel.h"
#include "stage/BoardInvariant.h"
#include "widget/ImageButton.h"

namespace game_test {

class BoardWatch {
public:
    static constexpr const char* Props[] = {"ShuffleBtn", "FilterBtn", "DoubleBtn", "MultipleBtn"};

    // After the game screen has loaded.
    BoardWatch() {
        eng::GameObject* screen = eng::GameObject::Find("GameUI");
        for (const char* name : Props) {
            eng::GameObject* object = screen ? screen->FindDeep(name) : nullptr;
            game::ImageButton* button = object ? object->GetComponent<game::ImageButton>() : nullptr;
            EXPECT_NE(button, nullptr) << name;
            if (button) _props.push_back(button);
        }
    }

    // What would accept the player's hand now: "touch" and the open prop buttons by name.
    std::string OpenInputs() const {
        std::string open = Registry().Get<game::ITouch>().IsLocked() ? "" : "touch ";
        for (size_t i = 0; i < _props.size(); ++i)
            if (_props[i]->Self()->IsInteractable()) open += std::string(Props[i]) + " ";
        return open;
    }

    // The first fault of the board now, or an empty text. At rest the saved board must also be
    // the board on screen.
    std::string Fault() const {
        bool open = !OpenInputs().empty();
        auto& pool = Registry().Get<game::INode>();
        if (auto fault = game::BoardInvariant::Check(pool, open)) return *fault;
        if (!open) return {};
        std::vector<int> states;
        std::vector<int> saved = Registry().Get<game::ILevel>().GetData(states);
        for (int i = 0; i < 25; ++i)
            if (size_t(i) >= saved.size() || saved[size_t(i)] != pool.GetValue(i % 5, i / 5))
                return "the saved board is not the board on screen";
        return {};
    }

private:
    static eng::ServiceRegistry& Registry() { return *eng::ServiceRegistry::Main(); }

    std::vector<game::ImageButton*> _props;
};

}  // namespace game_test
