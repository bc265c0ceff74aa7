/*
 * Plays a parsed script against a ScriptHost, a little per frame. Step calls Run on the command at
 * _pc until Run returns false, which means either that a frame must pass or that the line failed.
 * _phase counts the calls made for the current command, so a gesture over several frames resumes
 * where it stopped. A failure is stored by Fail and ends the script for good. The cell mapper kept
 * here is separate state, shared by the whole process.
 */
#include "engine/runner/ScriptRunner.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// A static inside a function is built on first use, so it is ready even for a caller that runs
// during static initialization. It stays empty until set, and calling an empty std::function
// throws.
CellToScreen& Mapper() {
    static CellToScreen mapper;
    return mapper;
}

std::string Number(float v) {
    // Coordinates are usually whole pixels; print them without a trailing ".000000".
    if (v == std::floor(v)) return std::to_string(int64_t(v));
    return std::to_string(v);
}

// Half a microsecond of slack so that 3 frames of 16 ms make "wait 48" despite rounding.
constexpr double WaitSlackMs = 5e-4;

}  // namespace

void SetCellToScreen(CellToScreen mapper) { Mapper() = std::move(mapper); }
const CellToScreen& GetCellToScreen() { return Mapper(); }

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, ScriptHost& host)
    : _commands(std::move(commands)), _host(host) {}

void ScriptRunner::Step() {
    while (!Finished()) {
        // The end is noticed only when another command is wanted. A script ending in "up"
        // therefore finishes one step after the release was queued, and an empty script on its
        // first step.
        if (_pc >= _commands.size()) {
            _finished = true;
            return;
        }
        if (!Run(_commands[_pc])) return;
        // A quit line returns true but has ended the script, so _pc stays on it.
        if (Finished()) return;
        ++_pc;
        _phase = 0;
    }
}

std::optional<double> ScriptRunner::WaitLeftMs() const {
    // In phase 0 the wait has not begun and _waitStartMs is not yet its own.
    if (Finished() || _pc >= _commands.size() || _phase == 0 || _commands[_pc].op != ScriptOp::Wait) return std::nullopt;
    // For "wait 100" begun at 40 ms, 68 ms are left at 72 ms; an overdue wait gives 0.
    return std::max(_commands[_pc].amount - (_host.GameTimeMs() - _waitStartMs), 0.0);
}

// Returns false so that Run can return the call directly and stop the step.
bool ScriptRunner::Fail(const ScriptCommand& cmd, std::string message) {
    _failure = ScriptError{cmd.line, std::move(message)};
    return false;
}

std::optional<std::string> ScriptRunner::OnScreen(Vec2 p) const {
    Int2 size = _host.ScreenSize();
    // The right and bottom edges are outside: on a 540 pixel wide screen x = 539.5 passes and 540
    // fails.
    if (p.x < float(size.x) && p.y < float(size.y)) return std::nullopt;
    return "point (" + Number(p.x) + ", " + Number(p.y) + ") is outside the " + std::to_string(size.x) + "x" +
           std::to_string(size.y) + " screen";
}

// False in both cases: the line failed, or the press needs a frame.
bool ScriptRunner::Press(const ScriptCommand& cmd, Vec2 pixel) {
    if (auto error = OnScreen(pixel)) return Fail(cmd, *error);
    _host.PointerDown(pixel);
    return false;
}

bool ScriptRunner::Run(const ScriptCommand& cmd) {
    // Counted before acting, so each case sees 0 on its first call.
    const size_t phase = _phase++;
    switch (cmd.op) {
        case ScriptOp::Wait:
            if (phase == 0) _waitStartMs = _host.GameTimeMs();
            return _host.GameTimeMs() - _waitStartMs + WaitSlackMs >= cmd.amount;
        case ScriptOp::Frames:
            // For "frames 3" phases 0, 1 and 2 each let a frame pass and phase 3 ends the line;
            // "frames 0" ends at once.
            return double(phase) >= cmd.amount;
        case ScriptOp::Down:
            return phase == 0 ? Press(cmd, cmd.points[0]) : true;
        case ScriptOp::Move:
            if (phase > 0) return true;
            if (auto error = OnScreen(cmd.points[0])) return Fail(cmd, *error);
            _host.PointerMove(cmd.points[0]);
            return false;
        case ScriptOp::Up:
            if (phase > 0) return true;
            _host.PointerUp();
            return false;
        case ScriptOp::Tap:
        case ScriptOp::Drag:
            if (phase == 0) return Press(cmd, cmd.points[0]);
            // A drag of 3 points presses in phase 0, moves in 1 and 2, releases in 3 and is over
            // in 4. A tap has one point, so it skips the moves.
            if (phase < cmd.points.size()) {
                if (auto error = OnScreen(cmd.points[phase])) return Fail(cmd, *error);
                _host.PointerMove(cmd.points[phase]);
                return false;
            }
            if (phase == cmd.points.size()) {
                _host.PointerUp();
                return false;
            }
            return true;
        case ScriptOp::TapCell:
        case ScriptOp::Chain: {
            // Must come before the lookup below, as cells[phase] would be past the end here.
            if (phase == cmd.cells.size()) {
                _host.PointerUp();
                return false;
            }
            if (phase > cmd.cells.size()) return true;
            // Each cell is looked up when it is reached: the board may have moved meanwhile.
            Vec2 pixel;
            if (auto error = _host.CellCentre(cmd.cells[phase], pixel)) return Fail(cmd, *error);
            if (phase == 0) return Press(cmd, pixel);
            if (auto error = OnScreen(pixel)) return Fail(cmd, *error);
            _host.PointerMove(pixel);
            return false;
        }
        case ScriptOp::Click: {
            if (phase == 1) {
                _host.PointerUp();
                return false;
            }
            if (phase > 1) return true;
            Vec2 pixel;
            if (auto error = _host.UiCentre(cmd.screen, cmd.name, pixel)) return Fail(cmd, *error);
            return Press(cmd, pixel);
        }
        case ScriptOp::Type:
            if (phase > 0) return true;
            if (auto error = _host.TypeText(cmd.screen, cmd.name, cmd.text)) return Fail(cmd, *error);
            return false;
        case ScriptOp::Screenshot:
            if (auto error = _host.Screenshot(cmd.text)) return Fail(cmd, *error);
            return true;
        case ScriptOp::Dump:
            if (auto error = _host.WriteDump(cmd.text)) return Fail(cmd, *error);
            return true;
        case ScriptOp::Log:
            _host.Log(cmd.text);
            return true;
        case ScriptOp::Quit:
            _finished = true;
            // Tells this ending from running out of lines.
            _quitLine = true;
            return true;
    }
    return true;
}

}  // namespace eng
