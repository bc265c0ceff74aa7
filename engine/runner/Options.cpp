/*
 * Turns the command line into an Options value by way of one table, whose entries hold a name, a
 * value name, a help text and a function that stores the value. The constructor fills in the
 * built-in entries, Add appends further ones, and Parse and Usage both read the result, so an
 * added option is accepted and listed in the help alike. Add therefore has to come before the
 * Parse that should know the option. A user's mistake comes back as text, while a mistake in
 * registering an option throws.
 */
#include "engine/runner/Options.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/format/Number.h"

namespace eng {

namespace {

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    return quoted;
}

// Largest window or offscreen surface we agree to create; beyond it a typo (an extra zero) would
// try to allocate gigabytes.
constexpr int64_t MaxScreenSide = 8192;

// Splits at the first x: 540x960 gives 540 and 960, while 540x960x2 fails because "960x2" is not a
// whole number. Both sides are checked before either is stored.
std::optional<std::string> ReadScreen(std::string_view value, Options& o) {
    size_t x = value.find('x');
    if (x == std::string_view::npos) return "expected WxH, for example 540x960";
    auto w = ParseInteger(value.substr(0, x), 1, MaxScreenSide);
    auto h = ParseInteger(value.substr(x + 1), 1, MaxScreenSide);
    if (!w || !h) return "expected WxH with sides from 1 to " + std::to_string(MaxScreenSide);
    o.screenWidth = int(*w);
    o.screenHeight = int(*h);
    o.screenGiven = true;
    return std::nullopt;
}

std::optional<std::string> ReadPath(std::string_view value, std::filesystem::path& out) {
    if (value.empty()) return "expected a path";
    out = std::filesystem::path(std::string(value));
    return std::nullopt;
}

}  // namespace

// from_chars accepts no leading plus, so one is dropped first and "+5" reads as 5. The check of
// `end` refuses trailing text such as "5px", and a number too large for int64_t comes back as an
// error code, not wrapped. Both bounds are inclusive.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max) {
    int64_t v = 0;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (v < min || v > max) return std::nullopt;
    return v;
}

// Covers the upper half of the 64-bit range, which ParseInteger cannot hold. No sign is accepted:
// "-1" fails instead of wrapping to a huge number.
std::optional<uint64_t> ParseUnsigned(std::string_view text) {
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> ParseNumber(std::string_view text, double min, double max) {
    // "inf" and "nan" read as numbers; neither is a useful count of anything.
    std::optional<double> v = ReadDouble(text, true);
    if (!v || !std::isfinite(*v) || *v < min || *v > max) return std::nullopt;
    return v;
}

OptionParser::OptionParser() {
    // Binds a pointer to member, not a reference, because the Options being filled exists only
    // once Parse runs.
    auto path = [](std::filesystem::path Options::*member) {
        return [member](std::string_view v, Options& o) { return ReadPath(v, o.*member); };
    };
    // The order here is the order in the help. An empty value name marks a flag, which Parse then
    // calls with an empty value. The lambdas spell out their return type because a bare nullopt
    // would deduce a different one.
    _entries = {
        {"--data-dir", "DIR", "folder for saved data and the log (default: the user's data folder)",
         path(&Options::dataDir)},
        {"--assets", "DIR", "packaged-assets folder (default: next to the executable)", path(&Options::assetsDir)},
        {"--screen", "WxH", "screen size in pixels (default 540x960, a window that fits the display)", ReadScreen},
        {"--headless", "", "no window: offscreen rendering, silent audio",
         [](std::string_view, Options& o) -> std::optional<std::string> { o.headless = true; return std::nullopt; }},
        {"--no-render", "", "with --headless: draw only for screenshots",
         [](std::string_view, Options& o) -> std::optional<std::string> { o.noRender = true; return std::nullopt; }},
        {"--fixed-dt", "MS", "fixed step: every frame advances exactly MS milliseconds, nothing sleeps",
         [](std::string_view v, Options& o) -> std::optional<std::string> {
             auto ms = ParseNumber(v, 0, 10000);
             // ParseNumber lets its lower bound through, so zero is refused here; FrameClock takes
             // a step of 0 to mean real time.
             if (!ms || *ms <= 0) return "expected milliseconds above 0 and at most 10000";
             o.fixedDtMs = *ms;
             return std::nullopt;
         }},
        {"--seed", "N", "seed of the random generator (default: random)",
         [](std::string_view v, Options& o) -> std::optional<std::string> {
             auto n = ParseUnsigned(v);
             if (!n) return "expected a whole number from 0 to 18446744073709551615";
             o.seed = *n;
             return std::nullopt;
         }},
        {"--script", "FILE", "run the script FILE once the game has started; end after its last line",
         path(&Options::script)},
        {"--dump", "FILE", "write the state dump (JSON) to FILE when the program ends", path(&Options::dump)},
        {"--screenshot", "FILE", "write a PNG of the last frame to FILE when the program ends",
         path(&Options::screenshot)},
        {"--frames", "N", "end after N frames",
         [](std::string_view v, Options& o) -> std::optional<std::string> {
             auto n = ParseInteger(v, 1, INT64_MAX);
             if (!n) return "expected a whole number of at least 1";
             o.frames = uint64_t(*n);
             return std::nullopt;
         }},
        {"--settings", "FILE", "JSON object of settings (server addresses and the like)", path(&Options::settings)},
        {"--verbose", "", "show every log line on standard error, not only warnings and errors",
         [](std::string_view, Options& o) -> std::optional<std::string> { o.verbose = true; return std::nullopt; }},
        {"--help", "", "print this help and exit",
         [](std::string_view, Options& o) -> std::optional<std::string> { o.help = true; return std::nullopt; }},
    };
}

void OptionParser::Add(ExtraOption option) {
    // Three characters is the shortest usable name, as Parse refuses a bare "--".
    if (option.name.size() < 3 || option.name.rfind("--", 0) != 0)
        throw std::logic_error("option name must start with --: " + option.name);
    // Built-in entries are searched too, so an added option cannot replace one of them.
    if (Find(option.name)) throw std::logic_error("option registered twice: " + option.name);
    auto apply = std::move(option.apply);
    // The wrapper drops the Options argument: an added option keeps its value wherever its own
    // callback puts it.
    _entries.push_back({std::move(option.name), std::move(option.valueName), std::move(option.help),
                        [apply](std::string_view v, Options&) { return apply(v); }});
}

const OptionParser::Entry* OptionParser::Find(std::string_view name) const {
    for (auto& e : _entries)
        if (e.name == name) return &e;
    return nullptr;
}

// Values gather in `result` and reach `out` only at the end, so after an error `out` is as the
// caller left it. The first error ends the parse, and a built-in option given twice keeps its last
// value.
std::optional<std::string> OptionParser::Parse(int argc, const char* const* argv, Options& out) const {
    Options result;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) return "unexpected argument " + Quoted(arg) + " (see --help)";
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        // Only the first equals sign splits, so --dump=a=b.json names the file a=b.json.
        if (size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const Entry* e = Find(name);
        if (!e) return "unknown option " + Quoted(name) + " (see --help)";
        std::string_view value;
        if (e->valueName.empty()) {
            // Even an empty inline value, as in --headless=, counts as given and is refused.
            if (inlineValue) return "option " + std::string(name) + " takes no value";
        } else if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= argc) return "option " + std::string(name) + " needs a value: " + e->valueName;
            // The next argument is taken whatever it looks like: "--dump --verbose" dumps to a
            // file called --verbose. Advancing `i` keeps the loop from reading it again as an
            // option.
            value = argv[++i];
        }
        if (auto error = e->apply(value, result))
            return "bad value for " + std::string(name) + ": " + Quoted(value) + " (" + *error + ")";
    }
    // Checked after the loop so that the two options may come in either order.
    if (result.noRender && !result.headless) return "option --no-render needs --headless";
    out = std::move(result);
    return std::nullopt;
}

std::string OptionParser::Usage() const {
    std::string text = "usage: linkfall [options]\n\noptions:\n";
    for (auto& e : _entries) {
        std::string left = "  " + e.name + (e.valueName.empty() ? "" : " " + e.valueName);
        // Pads the left column to 24 characters: "  --seed N" has 10 and gets 14 spaces. A longer
        // one gets two spaces, so its help text never touches it.
        if (left.size() < 24) left.resize(24, ' ');
        else left += "  ";
        text += left + e.help + "\n";
    }
    return text;
}


}  // namespace eng
