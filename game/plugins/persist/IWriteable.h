#pragma once
#include "plugins/persist/IStoreAccess.h"

namespace game {

// The player's own database, "Data.db" in the persistent-data folder.
class IWriteable : public IStoreAccess {};

}  // namespace game
