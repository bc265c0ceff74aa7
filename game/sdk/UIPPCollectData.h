#pragma once
#include <string>

#include "zav/CanShowResult.h"

namespace ZavNS {
class ZavCallbackManager;
}

namespace game {

// What the collect screen gets when the center offers a reward. The callback object belongs to
// the center, which outlives every screen.
struct UIPPCollectData {
    ZavNS::CanShowResult Result;
    ZavNS::ZavCallbackManager* ZavCallbackManager = nullptr;
    std::string EventName;
};

}  // namespace game
