#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "progress/GlobalData.h"
#include "progress/LevelData.h"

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

    struct Records {
        LevelData level;
        GlobalData global;
    };
    // Import's two halves: Read checks all of `file` and touches nothing; Apply replaces both
    // records in one write.
    static std::optional<std::string> Read(const std::filesystem::path& file, Records& out);
    static std::optional<std::string> Apply(const Records& records);
};

}  // namespace game
