/*
 * Checks an analytics batch in a fixed order: API version, stated size, then the JSON records. The
 * size is compared with the raw body before parsing, so a cut-off body is reported as a size
 * mismatch. The result carries the header values and the record count, not the records.
 */
#include "track_batch.h"

#include <charconv>

#include "json_fields.h"

namespace center {

// Counts lead bytes and expects valid UTF-8. "é" (C3 A9) gives 1, and a four-byte emoji starting
// with F0 gives 2.
std::size_t Utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

TrackBatch ParseTrackBatch(const std::optional<std::string>& apiVersion, const std::optional<std::string>& bodyRawSize,
                           const std::string& body) {
  TrackBatch batch;
  if (!apiVersion) throw FormatError("header x-log-apiversion: missing");
  if (*apiVersion != kTrackApiVersion) throw FormatError("header x-log-apiversion: expected " + std::string(kTrackApiVersion));
  batch.apiVersion = *apiVersion;

  if (!bodyRawSize) throw FormatError("header x-log-bodyrawsize: missing");
  const char* end = bodyRawSize->data() + bodyRawSize->size();
  auto [ptr, ec] = std::from_chars(bodyRawSize->data(), end, batch.bodyRawSize);
  // from_chars accepts a minus sign, so negative sizes are refused here; otherwise the cast below
  // would wrap them to huge values.
  if (bodyRawSize->empty() || ec != std::errc() || ptr != end || batch.bodyRawSize < 0) {
    throw FormatError("header x-log-bodyrawsize: expected a decimal size");
  }
  // Clients count either bytes or string characters; both describe the same body.
  const auto size = static_cast<std::size_t>(batch.bodyRawSize);
  // The body {"a":"é"} is 10 bytes but 9 UTF-16 units, and either number is accepted.
  if (size != body.size() && size != Utf16Length(body)) {
    throw FormatError("header x-log-bodyrawsize: does not match the body");
  }

  const Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded()) throw FormatError("body: not valid JSON");
  const Json& logs = ArrayMember(RequireObject(parsed, ""), "__logs__", "");
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const std::string path = IndexPath("__logs__", i);
    RequireObject(logs[i], path);
    for (const auto& [key, value] : logs[i].items()) {
      if (!value.is_string()) throw FormatError(MemberPath(path, key) + ": expected a text");
    }
  }
  // An empty "__logs__" array is valid and gives a count of 0.
  batch.logCount = logs.size();
  return batch;
}

}  // namespace center
