#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace game {

// A save as one JSON file: {"LevelData": {…}, "GlobalData": {…}} with the records' property names.
class SaveFile {
public:
    // Writes the records of "Data.db" (made with the defaults when there are none yet) to `file`.
    // The error text on failure.
    static std::optional<std::string> Export(const std::filesystem::path& file);
    // Checks all of `file` first and only then replaces both records, in one write; a record or
    // field left out takes its default. On any problem "Data.db" is not touched and the text names
    // the field.
    static std::optional<std::string> Import(const std::filesystem::path& file);
};

}  // namespace game
