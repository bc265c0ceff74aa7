/*
 * Reads members out of parsed JSON and turns a missing or mistyped one into a FormatError that
 * names its path. The typed readers fetch through Member, which insists on an object first, and
 * word their errors with MemberPath. The references handed back point into the caller's document,
 * so that document must outlive them.
 */
#include "json_fields.h"

#include <charconv>
#include <limits>

namespace center {

// An empty parent means the top level: "amount" stays "amount" there, while under "cash_info" it
// becomes "cash_info.amount".
std::string MemberPath(const std::string& parent, std::string_view key) {
  if (parent.empty()) return std::string(key);
  return parent + "." + std::string(key);
}

std::string IndexPath(const std::string& parent, std::size_t index) {
  return parent + "[" + std::to_string(index) + "]";
}

const Json& RequireObject(const Json& value, const std::string& path) {
  if (!value.is_object()) throw FormatError((path.empty() ? "body" : path) + ": expected an object");
  return value;
}

namespace {

const Json& Member(const Json& obj, std::string_view key, const std::string& path) {
  RequireObject(obj, path);
  auto it = obj.find(key);
  if (it == obj.end()) throw FormatError(MemberPath(path, key) + ": missing");
  return *it;
}

}  // namespace

const Json& ObjectMember(const Json& obj, std::string_view key, const std::string& path) {
  return RequireObject(Member(obj, key, path), MemberPath(path, key));
}

const Json& ArrayMember(const Json& obj, std::string_view key, const std::string& path) {
  const Json& value = Member(obj, key, path);
  if (!value.is_array()) throw FormatError(MemberPath(path, key) + ": expected an array");
  return value;
}

std::string TextMember(const Json& obj, std::string_view key, const std::string& path) {
  const Json& value = Member(obj, key, path);
  if (!value.is_string()) throw FormatError(MemberPath(path, key) + ": expected a text");
  return value.get<std::string>();
}

std::int32_t Int32Member(const Json& obj, std::string_view key, const std::string& path) {
  // The JSON library counts unsigned values as integers too, so the unsigned test must come first;
  // otherwise a value above the signed 64-bit range would be read as negative. 2147483648 enters
  // that branch, fails the limit and falls through to the range error at the end, while 1.5 gets
  // "expected an integer".
  const Json& value = Member(obj, key, path);
  // Unsigned values above the signed range and fractional numbers are both outside the protocol.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return static_cast<std::int32_t>(value.get<std::uint64_t>());
    }
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max()) {
      return static_cast<std::int32_t>(n);
    }
  } else {
    throw FormatError(MemberPath(path, key) + ": expected an integer");
  }
  throw FormatError(MemberPath(path, key) + ": integer out of range");
}

std::optional<std::int32_t> ParseDecimalInt32(std::string_view text) {
  if (text.empty() || text == "-") return std::nullopt;
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars stops at the first character it cannot use, so "12a" leaves ptr short of end and is
  // refused; "2147483648" comes back with an error code.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace center
