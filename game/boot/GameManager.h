#pragma once
#include <any>
#include <vector>

#include "engine/app/ServiceRegistry.h"
#include "engine/core/Subscription.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"

namespace game {

// The game scene's object: binds and builds every game service, runs the load sequence up to
// "GameStart", and handles the game-level events that need several services at once.
class GameManager : public eng::Component {
public:
    // Created last in its scene, so Awake also plays the part of the first frame's start.
    void Awake() override;
    void OnDestroy() override;

    // The service table, in binding order.
    static void BindServices(eng::ServiceRegistry& registry);
    // Asks for every bound service once, in the start-up order; false when one could not be built
    // (each failure is logged as "{service} --> {error}"). The load sequence then skips what is
    // missing.
    static bool BuildServices(eng::ServiceRegistry& registry);

    eng::Task<> LoadAsync();
    void CheckedStart();

    void OnShufflePropHandler(const std::any& payload);
    void OnFilterPropHandler(const std::any& payload);
    void OnDoublePropHandler(const std::any& payload);
    void OnMultiplePropHandler(const std::any& payload);
    void OnResetHandler(const std::any& payload);
    void OnEZAVOpenHandler(const std::any& payload);
    void OnAdHandler(const std::any& payload);

private:
    void RegisterHandlers();

    std::vector<eng::Subscription> _handlers;  // removed when dropped
};

}  // namespace game
