#pragma once

#include "json_fields.h"

namespace center {

// Checks the device, package and version information the game sends to /v1/rule/get.
// Throws FormatError naming the first member that is missing or not a text.
void CheckRuleRequest(const Json& body);

}  // namespace center
