/*
 * Writes an attribution record as a JSON object with four fixed keys.
 */
#include "plinth/AttributionInfo.h"

namespace PlinthNS {

namespace {
// An absent value becomes JSON null, which keeps it distinct from an empty string.
eng::Json Text(const std::optional<std::string>& text) { return text ? eng::Json(*text) : eng::Json(nullptr); }
}  // namespace

eng::Json AttributionInfo::ToJson() const {
    return eng::Json{{"network", Text(network)},
                     {"campaign", Text(campaign)},
                     {"adgroup", Text(adgroup)},
                     {"createive", Text(createive)}};
}

}  // namespace PlinthNS
