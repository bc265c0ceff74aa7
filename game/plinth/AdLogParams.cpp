/*
 * Builds the key/value parameter lists that go with the advert analytics events. The load,
 * load-failure and show builders share two facts, the placement id and the advert type as text,
 * and the last two add the SDK's error or its callback information. Each list is made from the
 * arguments alone, and nothing is kept between calls.
 */
#include "plinth/AdLogParams.h"

#include "engine/format/Number.h"

namespace PlinthNS::AdLogParams {

namespace {

std::string TypeText(PlinthAdType type) { return std::string(AdTypeName(type)); }

}  // namespace

PlinthParams Load(const std::string& unitId, PlinthAdType type) {
    return {{"unitId", unitId}, {"adtype", TypeText(type)}};
}

PlinthParams LoadFail(const std::string& unitId, PlinthAdType type, const AdError& error) {
    return {{"unitId", unitId}, {"adtype", TypeText(type)}, {"code", error.code}, {"message", error.message}};
}

PlinthParams Show(const AdCallbackInfo& info, const std::string& unitId, PlinthAdType type) {
    // Numbers become text before they enter the list, so a network_firm_id of 7 is logged as "7".
    return {{"network_firm_id", std::to_string(info.network_firm_id)},
            {"adsource_id", info.adsource_id},
            {"adsource_index", std::to_string(info.adsource_index)},
            {"adsource_price", eng::ShortestText(info.adsource_price)},
            {"adsource_isheaderbidding", std::to_string(info.adsource_isheaderbidding)},
            {"publisher_revenue", eng::ShortestText(info.publisher_revenue)},
            {"network_type", info.network_type},
            {"network_placement_id", info.network_placement_id},
            {"unitId", unitId},
            {"adtype", TypeText(type)}};
}

}  // namespace PlinthNS::AdLogParams
