#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/format/Json.h"

namespace eng {

// The state dump: one JSON object with a member per section. Each subsystem that wants to be seen by
// tests and bug reports adds a section; the runner writes the dump at program end (--dump FILE) and
// for every `dump FILE` script line. The runner itself contributes "frame" and "time_ms".
class Dump {
public:
    using Producer = std::function<Json()>;

    // A section added again under the same name replaces the earlier one (a service rebuilt after a
    // reset simply registers itself again).
    static void AddSection(std::string name, Producer producer);
    static void RemoveSection(std::string_view name);
    static bool HasSection(std::string_view name);
    static void Clear();

    // A producer that throws gives {"error": text} for its section instead of losing the whole dump.
    static Json Build();
    // The dump as a file holds it: indented JSON text.
    static std::string Text();
    // Writes the dump beside the target and renames it into place, so a reader never sees half a
    // file. Returns the error text on failure.
    static std::optional<std::string> WriteFile(const std::filesystem::path& file);
};

}  // namespace eng
