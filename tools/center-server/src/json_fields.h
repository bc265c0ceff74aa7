#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace center {

// Ordered so that the rule answer keeps the member order of the operator's file.
using Json = nlohmann::ordered_json;

// A request or rules file that does not have the agreed shape; the text names the offending member.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Path of a member below `parent` for error texts ("cash_info.amount", "items[2].value").
std::string MemberPath(const std::string& parent, std::string_view key);
std::string IndexPath(const std::string& parent, std::size_t index);

// Each reader throws FormatError naming `path` + key when the member is missing or of the wrong type.
const Json& RequireObject(const Json& value, const std::string& path);
const Json& ObjectMember(const Json& obj, std::string_view key, const std::string& path);
const Json& ArrayMember(const Json& obj, std::string_view key, const std::string& path);
std::string TextMember(const Json& obj, std::string_view key, const std::string& path);
std::int32_t Int32Member(const Json& obj, std::string_view key, const std::string& path);

// Strict decimal integer: optional '-', digits only, no spaces, within 32 bits.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text);

}  // namespace center
