/*
 * Registers one store object under both its interfaces, and turns the error that its Start returns
 * into a thrown StoreStartFailure.
 */
#include "plugins/persist/ReadOnlyProvider.h"

#include "plugins/persist/ReadOnlyManager.h"

namespace game {

void ReadOnlyProvider::Register(eng::ServiceRegistry& registry) {
    registry.BindSingleton<IReadOnly, ReadOnlyManager>("ReadOnlyManager");
    registry.Alias<IReadOnlyInternal, IReadOnly, ReadOnlyManager>();
}

eng::Task<> ReadOnlyProvider::StartAsync(eng::ServiceRegistry& registry) {
    std::optional<StoreStartError> error = co_await registry.Get<IReadOnlyInternal>().Start();
    if (error) throw StoreStartFailure(*error);
}

void ReadOnlyProvider::Quit(eng::ServiceRegistry& registry) {
    // A store that was never built has opened nothing, so there is nothing to quit.
    if (registry.IsBuilt<IReadOnly>()) registry.Get<IReadOnlyInternal>().Quit();
}

}  // namespace game
