#pragma once
#include <memory>

#include "engine/app/ServiceRegistry.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"

namespace game {

// The first scene's object: starts the service registry with the asset loader and the player's
// database, then loads the game scene, and survives it so that it can close the registry at
// application end.
class Boot : public eng::Component {
public:
    void Awake() override;
    void OnDestroy() override;

    eng::Task<> StartUp();
    eng::Task<> LoadScene();
    void Report(float value);

private:
    eng::Task<> Run();

    std::unique_ptr<eng::ServiceRegistry> _core;
};

}  // namespace game
