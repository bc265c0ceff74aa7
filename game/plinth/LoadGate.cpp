/*
 * Tests three blockers in turn and stops at the first that holds, so a skipped load logs exactly
 * one reason.
 */
#include "plinth/LoadGate.h"

#include "engine/core/Concat.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

bool ReadyToLoad(std::string_view tag, const std::string& placementId, bool playing, LoadingStatus status) {
    if (!PlinthBase::IsNetworkOk()) {
        PlinthBase::Log(eng::Concat(tag, "network is not reachable, skip loading ", placementId));
        return false;
    }
    if (playing) {
        PlinthBase::Log(eng::Concat(tag, "ad ", placementId, "is playing and skip"));
        return false;
    }
    // A status of SUCCESS passes, so a caller that must not replace a loaded advert has to check
    // that itself.
    if (status == LoadingStatus::LOADING) {
        PlinthBase::Log(eng::Concat(tag, "ad ", placementId, "is loading skip"));
        return false;
    }
    return true;
}

}  // namespace PlinthNS
