#pragma once
#include "plugins/persist/IStoreAccess.h"

namespace game {

// The database packaged with the application, read from a private copy.
class IReadOnly : public IStoreAccess {};

}  // namespace game
