/*
 * Binds the store under its public and internal interfaces, turns a start error into an exception
 * that stops StartAsync, and at quit reaches for the store only if it was actually built.
 */
#include "plugins/persist/WriteableProvider.h"

#include "plugins/persist/WriteableManager.h"

namespace game {

void WriteableProvider::Register(eng::ServiceRegistry& registry) {
    registry.BindSingleton<IWriteable, WriteableManager>("WriteableManager");
    registry.Alias<IWriteableInternal, IWriteable, WriteableManager>();
}

eng::Task<> WriteableProvider::StartAsync(eng::ServiceRegistry& registry) {
    std::optional<StoreStartError> error = co_await registry.Get<IWriteableInternal>().Start();
    if (error) throw StoreStartFailure(*error);
}

void WriteableProvider::Quit(eng::ServiceRegistry& registry) {
    if (registry.IsBuilt<IWriteable>()) registry.Get<IWriteableInternal>().Quit();
}

}  // namespace game
