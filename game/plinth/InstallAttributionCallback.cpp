/*
 * Receives the attribution SDK's conversion data, logs it and passes it to the helper.
 */
#include "plinth/InstallAttributionCallback.h"

#include "plinth/AttributionHelper.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

void InstallAttributionCallback::onConversionDataSuccess(const eng::Json& conversionData) {
    // The `replace` handler keeps invalid UTF-8 in the data from making dump throw.
    PlinthBase::Log("onConversionDataSuccess " + conversionData.dump(-1, ' ', false, eng::Json::error_handler_t::replace));
    _helper.OnConversionData(conversionData);
}

}  // namespace PlinthNS
