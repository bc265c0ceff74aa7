#pragma once
#include "engine/app/ServiceRegistry.h"

namespace game {

// The read-only store's place in the registry (IReadOnly, with IReadOnlyInternal naming the same
// object). The game's start-up does not register it.
class ReadOnlyProvider : public eng::ServiceProvider {
public:
    std::string Name() const override { return "Game.Plugins.ReadOnlyManager"; }
    void Register(eng::ServiceRegistry& registry) override;
    eng::Task<> StartAsync(eng::ServiceRegistry& registry) override;
    void Quit(eng::ServiceRegistry& registry) override;
};

}  // namespace game
