#pragma once
#include <string>
#include <string_view>

#include "plinth/AdTypes.h"

namespace PlinthNS {

// The checks every advert controller makes before asking the SDK for a new load: the network is up,
// the advert is not on screen and no load is already running. `tag` is the controller's log tag
// ("[reward]", "[inter]", "[banner]"); a skipped load logs why.
bool ReadyToLoad(std::string_view tag, const std::string& placementId, bool playing, LoadingStatus status);

}  // namespace PlinthNS
