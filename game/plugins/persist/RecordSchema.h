#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/format/Json.h"
#include "plugins/persist/BsonWriter.h"

namespace game {

using Board = std::optional<std::vector<int32_t>>;

// One public read-write property of a record: its name (the stored key), its member and the values
// it may hold. For a board the range applies to every entry, and `entries` is the required length.
template <class R>
struct RecordField {
    using Member = std::variant<int32_t R::*, int64_t R::*, double R::*, bool R::*, Board R::*>;
    std::string_view name;
    Member member;
    int64_t min = std::numeric_limits<int64_t>::min();
    int64_t max = std::numeric_limits<int64_t>::max();
    size_t entries = 0;
};

// How a document is read. Import is outside input: every problem is reported and a missing field
// takes its default quietly. Stored is the player's own database: a missing or bad field is
// repaired and reported, fields of no interest are left alone.
enum class ReadMode { Import, Stored };

struct FieldIssue {
    std::string field;    // "LevelData.Data", "GlobalData.ZeroDay"
    std::string problem;  // "24 entries, expected 25 or null"
    std::string repair;   // Stored only: what the field became
    std::string Line() const { return field + ": " + problem + (repair.empty() ? "" : "; " + repair); }
};

namespace schema_detail {

inline std::string Shown(const eng::Json& v) {
    std::string text = v.dump();
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// The integer a JSON value holds, or why it is not one of the 64-bit range.
inline std::optional<int64_t> Integer(const eng::Json& v, std::string& problem) {
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int64_t>::max())) {
            problem = Shown(v) + " is outside the 64-bit range";
            return std::nullopt;
        }
        return int64_t(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    problem = "expected an integer, found " + Shown(v);
    return std::nullopt;
}

inline bool InRange(int64_t value, int64_t min, int64_t max, std::string& problem) {
    if (value < min) problem = std::to_string(value) + " is below " + std::to_string(min);
    else if (value > max) problem = std::to_string(value) + " is above " + std::to_string(max);
    else return true;
    return false;
}

template <class T>
bool ReadInteger(const eng::Json& v, int64_t min, int64_t max, T& out, std::string& problem) {
    auto value = Integer(v, problem);
    if (!value) return false;
    if (*value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max()) {
        problem = std::to_string(*value) + " is outside the " + std::to_string(sizeof(T) * 8) + "-bit range";
        return false;
    }
    if (!InRange(*value, min, max, problem)) return false;
    out = T(*value);
    return true;
}

template <class R>
std::string DefaultText(const RecordField<R>& f) {
    return std::visit(
        [](auto member) -> std::string {
            static const R defaults{};
            const auto& value = defaults.*member;
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, bool>) return value ? "true" : "false";
            else if constexpr (std::is_same_v<V, Board>) return "null";
            else return eng::Json(value).dump();
        },
        f.member);
}

// A board in the stored form: whole-array faults unset it (a new board is dealt), bad entries become
// 0 (an empty cell, refilled when the board is next loaded).
template <class R>
void ReadBoard(const eng::Json& v, const RecordField<R>& f, const std::string& path, ReadMode mode, Board& out,
               std::vector<FieldIssue>& issues) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    std::string problem;
    if (!v.is_array()) problem = "expected an array of " + std::to_string(f.entries) + " integers or null, found " + Shown(v);
    else if (v.size() != f.entries)
        problem = std::to_string(v.size()) + " entries, expected " + std::to_string(f.entries) + " or null";
    if (!problem.empty()) {
        issues.push_back({path, problem, mode == ReadMode::Stored ? "unset, so a new board is dealt" : ""});
        out.reset();
        return;
    }
    std::vector<int32_t> entries(f.entries, 0);
    size_t bad = 0;
    std::string first;
    for (size_t i = 0; i < f.entries; ++i) {
        std::string entryProblem;
        if (ReadInteger(v[i], f.min, f.max, entries[i], entryProblem)) continue;
        entries[i] = 0;
        if (mode == ReadMode::Import) {
            issues.push_back({path + "[" + std::to_string(i) + "]", entryProblem, ""});
            return;
        }
        if (bad++ == 0) first = "entry " + std::to_string(i) + ": " + entryProblem;
    }
    if (bad > 0)
        issues.push_back({path, first + (bad > 1 ? " (and " + std::to_string(bad - 1) + " more)" : ""),
                          "bad entries cleared, to be refilled"});
    out = std::move(entries);
}

}  // namespace schema_detail

// Reads the fields of `document` into a record that starts from the defaults. `idKey` is the key the
// first field (Id) is stored under: "_id" in the database, "Id" in an exported save.
template <class R>
R ReadRecord(const eng::Json& document, std::span<const RecordField<R>> fields, std::string_view recordName,
             std::string_view idKey, ReadMode mode, std::vector<FieldIssue>& issues) {
    using namespace schema_detail;
    R record{};
    if (!document.is_object()) {
        issues.push_back({std::string(recordName), "expected an object, found " + Shown(document),
                          mode == ReadMode::Stored ? "every field set to its default" : ""});
        return record;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const RecordField<R>& f = fields[i];
        std::string key(i == 0 ? idKey : f.name);
        std::string path = std::string(recordName) + "." + std::string(f.name);
        auto it = document.find(key);
        if (it == document.end()) {
            if (mode == ReadMode::Stored) issues.push_back({path, "missing", "set to " + DefaultText(f)});
            continue;
        }
        std::string problem;
        bool ok = std::visit(
            [&](auto member) {
                auto& value = record.*member;
                using V = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<V, Board>) {
                    ReadBoard(*it, f, path, mode, value, issues);
                    return true;
                } else if constexpr (std::is_same_v<V, bool>) {
                    if (it->is_boolean()) value = it->template get<bool>();
                    else problem = "expected true or false, found " + Shown(*it);
                    return it->is_boolean();
                } else if constexpr (std::is_same_v<V, double>) {
                    if (it->is_number() && std::isfinite(it->template get<double>())) {
                        // Only the lower bound: a total such as the score may rightly pass any
                        // integer's range.
                        double read = it->template get<double>();
                        if (read < double(f.min)) problem = Shown(*it) + " is below " + std::to_string(f.min);
                        else value = read;
                    } else {
                        problem = "expected a number, found " + Shown(*it);
                    }
                    return problem.empty();
                } else {
                    return ReadInteger(*it, f.min, f.max, value, problem);
                }
            },
            f.member);
        if (!ok) issues.push_back({path, problem, mode == ReadMode::Stored ? "set to " + DefaultText(f) : ""});
    }
    if (mode == ReadMode::Import) {
        for (auto it = document.begin(); it != document.end(); ++it) {
            bool known = it.key() == idKey;
            for (size_t i = 1; i < fields.size() && !known; ++i) known = it.key() == fields[i].name;
            if (!known) issues.push_back({std::string(recordName) + "." + it.key(), "unknown field", ""});
        }
    }
    return record;
}

// The document as the database stores it: fields in declaration order, Id under "_id". It is
// written into `reuse`, whose capacity it keeps.
template <class R>
std::vector<uint8_t> EncodeRecord(const R& record, std::span<const RecordField<R>> fields,
                                  std::vector<uint8_t> reuse = {}) {
    BsonWriter writer(std::move(reuse));
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string_view key = i == 0 ? std::string_view("_id") : fields[i].name;
        std::visit(
            [&](auto member) {
                const auto& value = record.*member;
                using V = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<V, int32_t>) writer.Int32(key, value);
                else if constexpr (std::is_same_v<V, int64_t>) writer.Int64(key, value);
                else if constexpr (std::is_same_v<V, double>) writer.Double(key, value);
                else if constexpr (std::is_same_v<V, bool>) writer.Bool(key, value);
                else writer.Int32Array(key, value);
            },
            fields[i].member);
    }
    return writer.Finish();
}

// The record as an exported save and the dump show it: the property names, arrays or null.
template <class J, class R>
J RecordToJson(const R& record, std::span<const RecordField<R>> fields) {
    J out = J::object();
    for (const RecordField<R>& f : fields) {
        std::visit(
            [&](auto member) {
                const auto& value = record.*member;
                using V = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<V, Board>) out[std::string(f.name)] = value ? J(*value) : J(nullptr);
                else out[std::string(f.name)] = value;
            },
            f.member);
    }
    return out;
}

}  // namespace game
