#pragma once
#include "engine/app/ServiceRegistry.h"

namespace game {

// A service of the running registry for a screen view, which the engine builds without
// arguments; none when the registry does not run or has no such service bound.
template <class I>
I* ScreenService() {
    eng::ServiceRegistry* registry = eng::ServiceRegistry::Main();
    if (!registry || !registry->Running() || !registry->IsBound<I>()) return nullptr;
    return &registry->Get<I>();
}

}  // namespace game
