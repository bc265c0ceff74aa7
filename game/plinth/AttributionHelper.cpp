/*
 * Turns the attribution SDK's conversion data into an AttributionInfo and hands it on once.
 * OnConversionData stores the latest report, and Update waits until a report and a listener are
 * both there, in whichever order they came. After the delivery, later reports still replace `info`
 * but are no longer passed on.
 */
#include "plinth/AttributionHelper.h"

#include "plinth/Plinth.h"
#include "plinth/PlinthEvent.h"

namespace PlinthNS {

namespace {

// Gives no value, rather than throwing, when the data is not an object, the key is missing or its
// value is not text.
std::optional<std::string> TextOf(const eng::Json& data, const char* key) {
    if (!data.is_object()) return std::nullopt;
    auto it = data.find(key);
    if (it == data.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

void AttributionHelper::OnConversionData(const eng::Json& data) {
    AttributionInfo next;
    // An empty optional never equals a filled one, so a report without af_status counts as
    // "Organic" too.
    if (TextOf(data, "af_status") == std::optional<std::string>("Non-organic")) {
        next.network = TextOf(data, "media_source");
        next.campaign = TextOf(data, "campaign");
        next.adgroup = TextOf(data, "af_siteId");
    } else {
        next.network = "Organic";
        next.createive = "";
    }
    info = std::move(next);
}

void AttributionHelper::Update() {
    if (hasCall || !attributionInfoDelegate || !info) return;
    // Set first: a listener that throws must still be called only once.
    hasCall = true;
    // A copy, so the logged values stay those the listener was given even if it causes `info` to
    // be replaced.
    AttributionInfo current = *info;
    attributionInfoDelegate(current);
    Plinth::Log(PlinthEvent::ATTR_ON, PlinthParams{{"attr_name", getAttrName()},
                                                   {"attr_version", getAttrVersion()},
                                                   {"attr_id", GetAttributionDeviceId()},
                                                   {"network", current.network},
                                                   {"campaign", current.campaign},
                                                   {"adgroup", current.adgroup},
                                                   {"createive", current.createive}});
}

}  // namespace PlinthNS
