#pragma once
#include "engine/app/ServiceRegistry.h"

namespace game {

// Puts the player's database in the registry (as IWriteable, with IWriteableInternal naming the same
// object) and opens it while the registry starts, before any record service asks for it.
class WriteableProvider : public eng::ServiceProvider {
public:
    std::string Name() const override { return "Game.Plugins.WriteableManager"; }
    void Register(eng::ServiceRegistry& registry) override;
    eng::Task<> StartAsync(eng::ServiceRegistry& registry) override;
    void Quit(eng::ServiceRegistry& registry) override;
};

}  // namespace game
