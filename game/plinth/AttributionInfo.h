#pragma once
#include <optional>
#include <string>

#include "engine/format/Json.h"

namespace PlinthNS {

// Where the install came from, as the attribution SDK reported it.
struct AttributionInfo {
    std::optional<std::string> network;
    std::optional<std::string> campaign;
    std::optional<std::string> adgroup;
    std::optional<std::string> createive;

    eng::Json ToJson() const;
};

}  // namespace PlinthNS
