#pragma once
#include <string>

#include "plinth/MediationSdk.h"
#include "plinth/PlinthEvent.h"
#include "plinth/PlinthLogItem.h"

namespace PlinthNS::AdLogParams {

// "ad_load": the placement id and the advert type.
PlinthParams Load(const std::string& unitId, PlinthAdType type);
// "ad_load_fail": also the SDK's error code and text.
PlinthParams LoadFail(const std::string& unitId, PlinthAdType type, const AdError& error);
// "ad_show", "ad_click": the SDK's callback information, numbers as text, then the placement.
PlinthParams Show(const AdCallbackInfo& info, const std::string& unitId, PlinthAdType type);

}  // namespace PlinthNS::AdLogParams
