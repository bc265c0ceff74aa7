#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::json;

// Parses outside input. Nesting deeper than `maxDepth` (arrays and objects both count) is refused
// before it is built, so a hostile answer cannot exhaust the stack or the heap. On failure the
// result is empty and `error` (when given) says why.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr, int maxDepth = 64);

// Reads one value with its type and range checked. A number that does not fit, or a value of the
// wrong kind, is an error: nothing is converted silently, nothing wraps. `out` is left untouched
// on failure.
bool AsInt32(const Json& value, int32_t& out, std::string* error = nullptr);
bool AsInt64(const Json& value, int64_t& out, std::string* error = nullptr);
bool AsDouble(const Json& value, double& out, std::string* error = nullptr);
bool AsString(const Json& value, std::string& out, std::string* error = nullptr);
bool AsBool(const Json& value, bool& out, std::string* error = nullptr);

// The same for member `key` of an object; a missing member is an error, and the error text names
// the member.
bool ReadInt32(const Json& object, std::string_view key, int32_t& out, std::string* error = nullptr);
bool ReadInt64(const Json& object, std::string_view key, int64_t& out, std::string* error = nullptr);
bool ReadDouble(const Json& object, std::string_view key, double& out, std::string* error = nullptr);
bool ReadString(const Json& object, std::string_view key, std::string& out, std::string* error = nullptr);
bool ReadBool(const Json& object, std::string_view key, bool& out, std::string* error = nullptr);

}  // namespace eng
