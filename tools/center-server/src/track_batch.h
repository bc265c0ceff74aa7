#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace center {

// One analytics batch posted to /logstores/sdklog/track.
struct TrackBatch {
  std::string apiVersion;
  std::int64_t bodyRawSize = 0;
  std::size_t logCount = 0;
};

// The log API version the ads kit speaks.
inline constexpr const char* kTrackApiVersion = "0.6.0";

// Checks the two log headers and the {"__logs__": [records of texts]} body.
// Throws FormatError naming what is wrong.
TrackBatch ParseTrackBatch(const std::optional<std::string>& apiVersion, const std::optional<std::string>& bodyRawSize,
                           const std::string& body);

// Length of UTF-8 text counted in UTF-16 units, the "characters" of a client string type.
std::size_t Utf16Length(const std::string& text);

}  // namespace center
