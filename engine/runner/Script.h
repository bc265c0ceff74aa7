#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

// One line of the runner's script language:
//   wait MS | frames N | down X Y | move X Y | up | tap X Y | drag X1 Y1 X2 Y2 ...
//   tapcell C R | chain C1 R1 C2 R2 ... | click SCREEN/NAME | type SCREEN/NAME TEXT
//   screenshot FILE | dump FILE | log TEXT | quit
// A '#' at the start of a line or after white space starts a comment; TEXT and FILE are the rest of
// the line, trimmed.
enum class ScriptOp {
    Wait, Frames, Down, Move, Up, Tap, Drag, TapCell, Chain, Click, Type, Screenshot, Dump, Log, Quit
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::Quit;
    int line = 0;
    double amount = 0;          // wait: milliseconds; frames: count
    std::vector<Vec2> points;   // down, move, tap, drag: screen pixels
    std::vector<Int2> cells;    // tapcell, chain: (column, row)
    std::string screen, name;   // click, type: SCREEN/NAME
    std::string text;           // type, log: the text; screenshot, dump: the file
};

struct ScriptError {
    int line = 0;
    std::string message;
    std::string ToString() const { return "line " + std::to_string(line) + ": " + message; }
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;  // the first line that does not parse; commands are then empty
};

ParsedScript ParseScript(std::string_view text);

}  // namespace eng
