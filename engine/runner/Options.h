#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The command line of `linkfall`, parsed and checked. Empty paths mean "not given".
struct Options {
    std::filesystem::path dataDir;    // empty: the platform's default data folder
    std::filesystem::path assetsDir;  // empty: found next to the executable or in the share folder
    int screenWidth = 540;
    int screenHeight = 960;
    bool screenGiven = false;         // --screen: the window opens at exactly that size
    bool headless = false;
    bool noRender = false;
    double fixedDtMs = 0;             // 0: the real-time clock
    std::optional<uint64_t> seed;     // empty: a random seed
    std::filesystem::path script;
    std::filesystem::path dump;
    std::filesystem::path screenshot;
    std::optional<uint64_t> frames;   // empty: no frame limit
    std::filesystem::path settings;
    bool verbose = false;             // every log line on standard error, not only warnings and errors
    bool help = false;
};

// An option contributed by the game (for example "--autoplay N"). `apply` gets the value (empty for
// a flag) and returns an error text when the value is bad; it usually stores into the game's own
// variables, since the engine has no use for them.
struct ExtraOption {
    std::string name;       // with the dashes: "--autoplay"
    std::string valueName;  // "N"; empty for a flag that takes no value
    std::string help;
    std::function<std::optional<std::string>(std::string_view value)> apply;
};

// The built-in options plus any extra ones. Accepts "--name value" and "--name=value"; a repeated
// option keeps its last value.
class OptionParser {
public:
    OptionParser();
    // Throws std::logic_error when `option.name` is already taken: two owners of one option is a
    // programming error, not a user error.
    void Add(ExtraOption option);
    // Fills `out` and returns nothing on success; otherwise returns the one-line message to print
    // (it names the offending option or value).
    std::optional<std::string> Parse(int argc, const char* const* argv, Options& out) const;
    std::string Usage() const;

private:
    struct Entry {
        std::string name, valueName, help;
        std::function<std::optional<std::string>(std::string_view, Options&)> apply;
    };
    const Entry* Find(std::string_view name) const;
    std::vector<Entry> _entries;
};


// Strict readers for option values: the whole text must be the number, and in range.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max);
std::optional<uint64_t> ParseUnsigned(std::string_view text);
std::optional<double> ParseNumber(std::string_view text, double min, double max);

}  // namespace eng
