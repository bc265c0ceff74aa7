#pragma once
#include "engine/format/Json.h"

namespace ZavNS {

// The center's "center" section of the state dump, for tests and bug reports:
// {"status": "ZAV_OPEN", "balance": cents, "review_ids": text, "counters": {name: value}}, read from
// the center's store. The counters are every other stored value by its name, ints as numbers.
namespace ZavDump {

void Install();
void Remove();
eng::Json Describe();

}  // namespace ZavDump
}  // namespace ZavNS
