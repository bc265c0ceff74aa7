#pragma once
// What the move-pipeline tests look at in the booted game: the chain, the lines, the sounds, the
// level record, the reward events the bridge was asked for, and the events raised.
#include <any>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "controller/AudioController.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "node/Node.h"
#include "progress/IGlobal.h"
#include "progress/ILevel.h"

namespace game_test {

class PipelineTest : public GameFixture {
protected:
    void Boot(BootOptions options = {}) {
        GameFixture::Boot(std::move(options));
        eng::EventBus::Main().Register(game::events::GameLevelUp::Event, eng::EventBus::DefaultGroup, this,
                                       "PipelineTest.GameLevelUp", [this](const std::any& a) {
                                           if (auto* e = eng::As<game::events::GameLevelUp>(a))
                                               _levelUps.push_back(e->LevelUp);
                                       });
    }

    // Ends this game so that the same test can boot another one.
    void Shutdown() {
        TearDown();
        _started = false;
        _levelUps.clear();
        _log.Clear();
    }

    eng::Json Chain() const { return Dump()["chain"]; }
    int Lines() const { return Dump()["lines"].get<int>(); }
    bool Locked() const { return Dump()["locked"].get<bool>(); }
    game::AudioController& Audio() { return dynamic_cast<game::AudioController&>(Get<game::IAudio>()); }
    game::ILevel& Level() { return Get<game::ILevel>(); }
    game::IGlobal& Global() { return Get<game::IGlobal>(); }
    eng::Json GlobalRecord() const { return Dump()["global"]; }

    // The reward events the bridge was asked to show, in order ("Combo", "Repeat" ...).
    std::vector<std::string> RewardEvents() const {
        std::vector<std::string> out;
        const std::string prefix = "ShowZavEvent:";
        for (const auto& line : _log.Lines())
            if (auto at = line.find(prefix); at != std::string::npos) out.push_back(line.substr(at + prefix.size()));
        return out;
    }

    // A board without a single linkable pair (each 2 x 2 block holds 1 to 4), then `cells` set on
    // top of it: {x, y, value} or {x, y, value, kind}.
    struct Set {
        int x, y, p;
        int kind = 0;
    };
    static Board Quiet(std::initializer_list<Set> cells = {}) {
        Board b{std::vector<int>(25), std::vector<int>(25, 0)};
        for (int i = 0; i < 25; ++i) b.values[size_t(i)] = 1 + (i % 5) % 2 + 2 * ((i / 5) % 2);
        for (const Set& c : cells) {
            b.values[size_t(c.x + 5 * c.y)] = c.p;
            b.kinds[size_t(c.x + 5 * c.y)] = c.kind;
        }
        return b;
    }
    std::vector<int> SavedValues() const { return Dump()["level"]["Data"].get<std::vector<int>>(); }
    std::vector<int> SavedKinds() const { return Dump()["level"]["NodeStateS"].get<std::vector<int>>(); }
    int NonePPStep() const { return Dump()["global"]["NonePPStep"].get<int>(); }

    static eng::Json Cells(std::initializer_list<eng::Int2> cells) {
        eng::Json out = eng::Json::array();
        for (auto c : cells) out.push_back(eng::Json::array({c.x, c.y}));
        return out;
    }

    eng::log::Capture _log;
    std::vector<bool> _levelUps;
};

}  // namespace game_test
