/*
 * Checks the shape of a rule request and keeps none of its values. Apart from the timestamp, a
 * listed member only has to be a text, so an empty one passes.
 */
#include "rule_request.h"

#include <algorithm>

namespace center {

void CheckRuleRequest(const Json& body) {
  RequireObject(body, "");
  for (const char* key : {"device_id", "idfa", "isVPN", "timezone", "channel", "sdk_version"}) {
    TextMember(body, key, "");
  }
  const Json& device = ObjectMember(body, "device_info", "");
  for (const char* key : {"country", "language", "brand", "model", "system", "system_ver"}) {
    TextMember(device, key, "device_info");
  }
  const Json& package = ObjectMember(body, "package_info", "");
  for (const char* key : {"pn", "game_version", "game_id"}) {
    TextMember(package, key, "package_info");
  }
  // Milliseconds as decimal text; a number here means the client serialised it the wrong way.
  const std::string timestamp = TextMember(body, "timestamp", "");
  // all_of is true for an empty range, so the empty text needs its own test. Signs, spaces and
  // decimal points fail the digit test; the length is not limited.
  if (timestamp.empty() || !std::all_of(timestamp.begin(), timestamp.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    throw FormatError("timestamp: expected decimal milliseconds as text");
  }
}

}  // namespace center
