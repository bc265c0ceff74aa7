/*
 * Turns script text into a list of commands, or into one error for the first line that does not
 * parse. ParseScript cuts the text into lines, drops comments, looks the first word up in the
 * Commands table and hands the remainder to a LineParser, which checks the arguments and fills the
 * command. Between these steps the text travels as views into the caller's buffer; what a command
 * keeps is copied, so the result does not depend on that buffer. Checks report through an optional
 * string in which empty means success.
 */
#include "engine/runner/Script.h"

#include <array>

#include "engine/runner/Options.h"

namespace eng {

namespace {

struct Syntax {
    std::string_view name;
    ScriptOp op;
    std::string_view usage;  // shown in messages about missing or extra arguments
};

// An empty usage marks a command without arguments, and TooMany words its message by it. A new
// entry also needs a case in LineParser::Parse, or its arguments go unchecked.
constexpr std::array<Syntax, 15> Commands{{
    {"wait", ScriptOp::Wait, "MS"},
    {"frames", ScriptOp::Frames, "N"},
    {"down", ScriptOp::Down, "X Y"},
    {"move", ScriptOp::Move, "X Y"},
    {"up", ScriptOp::Up, ""},
    {"tap", ScriptOp::Tap, "X Y"},
    {"drag", ScriptOp::Drag, "X1 Y1 X2 Y2 ..."},
    {"tapcell", ScriptOp::TapCell, "C R"},
    {"chain", ScriptOp::Chain, "C1 R1 C2 R2 ..."},
    {"click", ScriptOp::Click, "SCREEN/NAME"},
    {"type", ScriptOp::Type, "SCREEN/NAME TEXT"},
    {"screenshot", ScriptOp::Screenshot, "FILE"},
    {"dump", ScriptOp::Dump, "FILE"},
    {"log", ScriptOp::Log, "TEXT"},
    {"quit", ScriptOp::Quit, ""},
}};

// Whole numbers up to this limit are exact in a float (exact up to 16777216), so Points loses
// nothing on whole pixels when it narrows them.
constexpr double MaxCoordinate = 1e6;
// The message in Amount spells this limit out, so the two must change together.
constexpr double MaxCount = 1e9;

// A newline is not listed because ParseScript has already split on it; '\r' is, so that lines
// ending in "\r\n" parse the same.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A '#' opens a comment only at the start of a word, so "type A/B no#1" keeps its text.
std::string_view WithoutComment(std::string_view line) {
    // This runs before the command is known, so it holds for TEXT and FILE too: "log see #5" logs
    // just "see".
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || IsSpace(line[i - 1]))) return line.substr(0, i);
    return line;
}

// Splits off the first word; `rest` keeps the untrimmed remainder.
std::string_view NextWord(std::string_view& rest) {
    // Trimming first means an empty word comes back only when nothing but white space was left,
    // which callers take as the end of the line.
    rest = Trim(rest);
    size_t end = 0;
    while (end < rest.size() && !IsSpace(rest[end])) ++end;
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// Takes its view by value, so _args stays whole for the caller.
std::vector<std::string_view> Words(std::string_view rest) {
    std::vector<std::string_view> words;
    for (std::string_view w = NextWord(rest); !w.empty(); w = NextWord(rest)) words.push_back(w);
    return words;
}

// Checks the arguments of one line against its syntax and writes them into the command. After an
// error the command may be half filled, so the caller must drop it.
class LineParser {
public:
    LineParser(const Syntax& syntax, std::string_view args, ScriptCommand& out)
        : _syntax(syntax), _args(args), _out(out) {}

    std::optional<std::string> Parse() {
        // The limits passed to Points and Cells count pairs, not words, and SIZE_MAX means no
        // upper limit. A drag needs two points to have somewhere to go, while a chain may be a
        // single cell.
        switch (_syntax.op) {
            case ScriptOp::Wait: return Amount(false);
            case ScriptOp::Frames: return Amount(true);
            case ScriptOp::Down:
            case ScriptOp::Move:
            case ScriptOp::Tap: return Points(1, 1);
            case ScriptOp::Drag: return Points(2, SIZE_MAX);
            case ScriptOp::TapCell: return Cells(1, 1);
            case ScriptOp::Chain: return Cells(1, SIZE_MAX);
            case ScriptOp::Click: return Target(false);
            case ScriptOp::Type: return Target(true);
            case ScriptOp::Screenshot:
            case ScriptOp::Dump:
            case ScriptOp::Log: return Text(Trim(_args));
            case ScriptOp::Up:
            case ScriptOp::Quit:
                if (!Words(_args).empty()) return TooMany();
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    std::string Name() const {
        std::string quoted(1, '\'');
        quoted.append(_syntax.name).push_back('\'');
        return quoted;
    }
    std::string Missing() const { return Name() + " needs " + std::string(_syntax.usage); }
    std::string TooMany() const {
        return _syntax.usage.empty() ? Name() + " takes no arguments"
                                     : Name() + " takes only " + std::string(_syntax.usage);
    }

    // Frames wants a whole number, while a wait may have a fraction: "wait 2.5" is accepted and
    // "frames 2.5" is not.
    std::optional<std::string> Amount(bool whole) {
        auto words = Words(_args);
        if (words.empty()) return Missing();
        if (words.size() > 1) return TooMany();
        if (whole) {
            auto n = ParseInteger(words[0], 0, int64_t(MaxCount));
            if (!n) return Name() + ": '" + std::string(words[0]) + "' is not a whole number from 0 to 1000000000";
            _out.amount = double(*n);
        } else {
            auto ms = ParseNumber(words[0], 0, MaxCount);
            if (!ms) return Name() + ": '" + std::string(words[0]) + "' is not a number of milliseconds (0 or more)";
            _out.amount = *ms;
        }
        return std::nullopt;
    }

    std::optional<std::string> Points(size_t min, size_t max) {
        auto words = Words(_args);
        // The order of these checks picks the message: "tap 5" is missing something, "tap 1 2 3"
        // has too much, and "drag 1 2 3 4 5" gets the hint about pairs.
        if (words.size() < 2 * min) return Missing();
        if (words.size() % 2 != 0) {
            if (max == 1) return TooMany();
            return Name() + ": coordinates come in pairs (got " + std::to_string(words.size()) + " numbers)";
        }
        // For SIZE_MAX the product wraps to SIZE_MAX - 1, still more than any word count, so an
        // open-ended list passes.
        if (words.size() > 2 * max) return TooMany();
        for (size_t i = 0; i < words.size(); i += 2) {
            Vec2 p;
            for (size_t k = 0; k < 2; ++k) {
                // The screen size is not known here; ScriptRunner checks the right and bottom
                // edges when the point is used.
                auto v = ParseNumber(words[i + k], 0, MaxCoordinate);
                if (!v) return Name() + ": '" + std::string(words[i + k]) + "' is not a pixel coordinate (0 or more)";
                (k == 0 ? p.x : p.y) = float(*v);
            }
            _out.points.push_back(p);
        }
        return std::nullopt;
    }

    std::optional<std::string> Cells(size_t min, size_t max) {
        auto words = Words(_args);
        if (words.size() < 2 * min) return Missing();
        if (words.size() % 2 != 0) {
            if (max == 1) return TooMany();
            return Name() + ": cells come in pairs of column and row (got " + std::to_string(words.size()) +
                   " numbers)";
        }
        if (words.size() > 2 * max) return TooMany();
        for (size_t i = 0; i < words.size(); i += 2) {
            Int2 c;
            for (size_t k = 0; k < 2; ++k) {
                // Negative cells are let through, since whether a cell exists is asked of the host
                // when the script runs.
                auto v = ParseInteger(words[i + k], -int64_t(MaxCoordinate), int64_t(MaxCoordinate));
                if (!v) return Name() + ": '" + std::string(words[i + k]) + "' is not a whole cell number";
                (k == 0 ? c.x : c.y) = int(*v);
            }
            _out.cells.push_back(c);
        }
        return std::nullopt;
    }

    std::optional<std::string> Target(bool withText) {
        std::string_view rest = _args;
        std::string_view target = NextWord(rest);
        if (target.empty()) return Missing();
        size_t slash = target.find('/');
        // Exactly one slash with text on both sides: "Menu/Play" splits at 4 into "Menu" and
        // "Play", while "/Play", "Menu/" and "A/B/C" are refused.
        if (slash == std::string_view::npos || slash == 0 || slash + 1 == target.size() ||
            target.find('/', slash + 1) != std::string_view::npos)
            return Name() + ": '" + std::string(target) + "' is not SCREEN/NAME";
        _out.screen = std::string(target.substr(0, slash));
        _out.name = std::string(target.substr(slash + 1));
        rest = Trim(rest);
        // The text is the whole remainder, not a word list, so blanks inside it survive.
        if (withText) {
            if (rest.empty()) return Missing();
            _out.text = std::string(rest);
        } else if (!rest.empty()) {
            return TooMany();
        }
        return std::nullopt;
    }

    std::optional<std::string> Text(std::string_view text) {
        if (text.empty()) return Missing();
        _out.text = std::string(text);
        return std::nullopt;
    }

    const Syntax& _syntax;
    std::string_view _args;
    ScriptCommand& _out;
};

}  // namespace

ParsedScript ParseScript(std::string_view text) {
    ParsedScript result;
    int lineNo = 0;
    // With "<=" an empty text, or the end after a last newline, counts as one more blank line,
    // which is skipped. For "up\nquit" (7 characters) pos goes 0, 3, 8 and the loop ends.
    for (size_t pos = 0; pos <= text.size();) {
        ++lineNo;
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;

        std::string_view rest = WithoutComment(line);
        std::string_view word = NextWord(rest);
        // Blank and comment lines are skipped after lineNo has counted them, so error lines match
        // the file.
        if (word.empty()) continue;
        const Syntax* syntax = nullptr;
        for (auto& s : Commands)
            if (s.name == word) syntax = &s;
        if (!syntax) {
            result.commands.clear();
            result.error = ScriptError{lineNo, "unknown command '" + std::string(word) + "'"};
            return result;
        }
        ScriptCommand cmd;
        cmd.op = syntax->op;
        cmd.line = lineNo;
        if (auto error = LineParser(*syntax, rest, cmd).Parse()) {
            // Commands parsed so far are thrown away, so a script with a bad line never runs in
            // part.
            result.commands.clear();
            result.error = ScriptError{lineNo, *error};
            return result;
        }
        result.commands.push_back(std::move(cmd));
    }
    return result;
}

}  // namespace eng
