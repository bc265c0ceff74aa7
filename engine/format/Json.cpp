/*
 * Parses JSON text strictly and reads typed values out of it without throwing on bad input.
 * ParseJson adds limits on nesting and repeated keys through a parser callback. The As functions
 * check one value's type and range, and the Read functions find a member first and then hand it to
 * the matching As function. Failures return false or nullopt with a reason in `error`, which may
 * be null, and the typed readers leave `out` untouched.
 */
#include "engine/format/Json.h"

#include <limits>
#include <set>
#include <vector>

namespace eng {

namespace {

// Thrown out of the parser callback to stop parsing at once; ParseJson catches both, so they never
// reach its caller.
struct TooDeep {};
struct DuplicateKey {};

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string Got(const Json& value) { return std::string("got ") + value.type_name(); }

// nlohmann's messages start with "[json.exception.parse_error.101] "; the tag says nothing to a reader.
std::string WithoutTag(std::string_view what) {
    if (!what.empty() && what.front() == '[') {
        size_t end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}

template <class Int>
bool AsInteger(const Json& value, Int& out, std::string* error, const char* typeName) {
    // Goes by the stored type, so 3.0 is refused although its value is whole.
    if (!value.is_number_integer()) {
        SetError(error, "expected an integer, " + Got(value));
        return false;
    }
    // The library keeps non-negative integers from parsed text as unsigned. Reading them as int64
    // first would turn values above its maximum negative and hide the overflow, so they are
    // compared as uint64: 3000000000 is refused for int32, whose maximum is 2147483647.
    if (value.is_number_unsigned()) {
        uint64_t v = value.get<uint64_t>();
        if (v > uint64_t(std::numeric_limits<Int>::max())) {
            SetError(error, std::to_string(v) + " is out of range for " + typeName);
            return false;
        }
        out = Int(v);
        return true;
    }
    int64_t v = value.get<int64_t>();
    if (v < int64_t(std::numeric_limits<Int>::min()) || v > int64_t(std::numeric_limits<Int>::max())) {
        SetError(error, std::to_string(v) + " is out of range for " + typeName);
        return false;
    }
    out = Int(v);
    return true;
}

// Prefixes the reader's reason with the key, giving messages such as "port": expected an integer,
// got string. A member holding null counts as present and fails by its type, not as missing.
template <class T, class Reader>
bool ReadMember(const Json& object, std::string_view key, T& out, std::string* error, Reader read) {
    if (!object.is_object()) {
        SetError(error, "expected an object holding \"" + std::string(key) + "\", " + Got(object));
        return false;
    }
    auto it = object.find(key);
    if (it == object.end()) {
        SetError(error, "\"" + std::string(key) + "\" is missing");
        return false;
    }
    std::string why;
    if (read(*it, out, &why)) return true;
    SetError(error, "\"" + std::string(key) + "\": " + why);
    return false;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error, int maxDepth) {
    // The reader takes a NUL byte for the end of the text, so "{...}\0anything" would pass as the
    // object alone; JSON itself never holds one (a NUL in a text is written \u0000).
    if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
        SetError(error, "a NUL byte at offset " + std::to_string(nul));
        return std::nullopt;
    }
    // Each open object's keys so far: a repeated key would silently take the last value.
    std::vector<std::set<std::string, std::less<>>> keys;
    // Lives outside the callback so that the name is still there for the message after the throw.
    std::string duplicate;
    // The callback sees each container's start with the number of containers around it.
    auto check = [maxDepth, &keys, &duplicate](int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                // The outermost container has depth 0, so a maxDepth of 1 accepts [] and refuses
                // [[]].
                if (depth >= maxDepth) throw TooDeep{};
                // Arrays add no set because they hold no keys directly; the last set belongs to
                // the innermost open object.
                if (event == Json::parse_event_t::object_start) keys.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                break;
            case Json::parse_event_t::key:
                // Only keys of the same object clash: {"a":{"a":1}} passes and {"a":1,"a":2} does
                // not.
                if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second) {
                    duplicate = parsed.get<std::string>();
                    throw DuplicateKey{};
                }
                break;
            default:
                break;
        }
        // Returning true keeps the value; false would make the parser drop it from the result.
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), check);
    } catch (const TooDeep&) {
        SetError(error, "nesting deeper than " + std::to_string(maxDepth) + " levels");
    } catch (const DuplicateKey&) {
        SetError(error, "the key \"" + duplicate + "\" appears twice in one object");
    } catch (const Json::exception& e) {
        SetError(error, WithoutTag(e.what()));
    }
    return std::nullopt;
}

bool AsInt32(const Json& value, int32_t& out, std::string* error) {
    return AsInteger(value, out, error, "int32");
}

bool AsInt64(const Json& value, int64_t& out, std::string* error) {
    return AsInteger(value, out, error, "int64");
}

bool AsDouble(const Json& value, double& out, std::string* error) {
    // Integers pass as well, so 2 reads as 2.0; beyond 2^53 an integer may be rounded.
    if (!value.is_number()) {
        SetError(error, "expected a number, " + Got(value));
        return false;
    }
    out = value.get<double>();
    return true;
}

bool AsString(const Json& value, std::string& out, std::string* error) {
    if (!value.is_string()) {
        SetError(error, "expected a text, " + Got(value));
        return false;
    }
    out = value.get_ref<const std::string&>();
    return true;
}

bool AsBool(const Json& value, bool& out, std::string* error) {
    // Takes only true and false; 0, 1 and the text "true" are refused.
    if (!value.is_boolean()) {
        SetError(error, "expected true or false, " + Got(value));
        return false;
    }
    out = value.get<bool>();
    return true;
}

bool ReadInt32(const Json& object, std::string_view key, int32_t& out, std::string* error) {
    return ReadMember(object, key, out, error, AsInt32);
}

bool ReadInt64(const Json& object, std::string_view key, int64_t& out, std::string* error) {
    return ReadMember(object, key, out, error, AsInt64);
}

bool ReadDouble(const Json& object, std::string_view key, double& out, std::string* error) {
    return ReadMember(object, key, out, error, AsDouble);
}

bool ReadString(const Json& object, std::string_view key, std::string& out, std::string* error) {
    return ReadMember(object, key, out, error, AsString);
}

bool ReadBool(const Json& object, std::string_view key, bool& out, std::string* error) {
    return ReadMember(object, key, out, error, AsBool);
}

}  // namespace eng
